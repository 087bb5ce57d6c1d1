#include "fuzz/SeedWriters.h"
#include "tests/fixtures/MenuSetWriter.h"

// The sample menu (items in every state, a slider, a part) and a horizontal
// slider with a translucent item over no base.
PELMIRA_FUZZ_SEEDS(Menu) {
    fuzzseeds::SeedList seeds;
    seeds.push_back({"sample.mbf", fixtures::SampleMenu().Build()});
    fixtures::MenuSetWriter w;
    w.Slider('N', 'H', "vol", fixtures::SolidPicture(4, 6, 32, 10, 20, {10, 200, 30, 128}));
    w.Slider('F', 'H', "vol", fixtures::SolidPicture(4, 6, 24, 50, 20, {10, 20, 30}));
    w.Item('N', "go", fixtures::SolidPicture(8, 5, 32, 1, 1, {255, 0, 0, 60}));
    w.Item('O', "go", fixtures::SolidPicture(8, 2, 24, 1, 7, {0, 0, 255}));
    w.Part("logo", fixtures::SolidPicture(3, 3, 24, 60, 44, {1, 2, 3}));
    w.Named("x", fixtures::SolidPicture(1, 1, 24, 0, 0, {}));
    seeds.push_back({"slider.mbf", w.Build()});
    return seeds;
}
