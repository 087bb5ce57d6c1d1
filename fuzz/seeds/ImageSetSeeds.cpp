#include "fuzz/SeedWriters.h"
#include "tests/fixtures/MbfWriter.h"
#include "tests/fixtures/PictureWriter.h"

#include <string>

// Sets read whole and lazily, with and without a base, of BM and BC pictures,
// one with more pictures than the lazy cache holds.
PELMIRA_FUZZ_SEEDS(ImageSet) {
    fuzzseeds::SeedList seeds;
    fixtures::MbfWriter small;
    small.SetBase(fixtures::MakeBmp(6, 4, 24, 1));
    small.Add("item1", fixtures::MakeBmp(3, 2, 32, 2, 5, 6));
    small.Add("item2", fixtures::WriteBC(fixtures::MakeTestPicture(4, 3, 24, 3)));
    seeds.push_back({"small.mbf", small.Build()});
    small.MakeLazy();
    seeds.push_back({"small-lazy.mbf", small.Build()});

    fixtures::MbfWriter many;
    for (int i = 0; i < 6; ++i)
        many.Add("p" + std::to_string(i), i % 2 ? fixtures::MakeBmp(2 + i, 2, 24, 10 + i, i, i)
                                                : fixtures::WriteBC(fixtures::MakeTestPicture(3, 2 + i, 32, 20 + i)));
    many.Add("p1", fixtures::MakeBmp(1, 1, 24, 30));
    seeds.push_back({"many.mbf", many.Build()});
    many.MakeLazy();
    seeds.push_back({"many-lazy.mbf", many.Build()});

    seeds.push_back({"empty.mbf", fixtures::MbfWriter().Build()});
    return seeds;
}
