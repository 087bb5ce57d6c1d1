// The scenario player on a stage like the game's own: the 800 x 600 screen
// the built-in text layouts are placed for, those layouts and one numbered
// choice layout, a data archive with what the records name (the message
// frame and the choice panels, the wait icons, an image set, a bundle, a
// face) and a picture archive. The input is the script "start", its second
// half the script "sub", and the whole input each name table, as for the
// bare player. It runs frame by frame with clicks over the screen and on the
// panels, pointer moves, keys and skipping; halfway a save image is written
// and loaded back. Any walk past the data, an unbounded loop or a handle left
// open counts as a crash.
//
// What a record loads stays in the compositor (bundles, image sets,
// surfaces, the layouts' faces and plates) and the glyph service keeps a
// note of every font it opens, so both are made anew for each input, as the
// player is; the archives are written once.

#include "fuzz/FuzzSupport.h"
#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "platform/AppEvents.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/HeadlessGlyphs.h"
#include "platform/HeadlessSound.h"
#include "platform/MessageBoxes.h"
#include "scenario/ScnPlay.h"
#include "shell/BuiltinLayouts.h"
#include "tests/fixtures/ArcgWriter.h"
#include "tests/fixtures/BalWriter.h"
#include "tests/fixtures/GlyphShapes.h"
#include "tests/fixtures/MenuSetWriter.h"
#include "tests/fixtures/PictureWriter.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Frames = 120;
constexpr int SaveFrame = 60;
constexpr std::int32_t ScreenWidth = 800;
constexpr std::int32_t ScreenHeight = 600;

// The first choice's panel, above where a script's own button rows go.
constexpr std::array<tagLAYOUTDEF, 2> ChoiceLayout{{
    {"SELECT1", 28, 30, 15, 20, 1, 0, 0, 2, 8, 14, "N_SEL.BMP", 150, 130},
    {nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 0},
}};

// Where the reader clicks and points: the choice panel, the first two
// panels of a button row placed at (150, 200) 70 apart, the window's text,
// the name plate, the corners.
constexpr std::array<std::array<std::int32_t, 2>, 7> Spots{{
    {{400, 150}}, {{400, 220}}, {{400, 290}}, {{500, 500}}, {{300, 452}}, {{10, 10}}, {{790, 590}},
}};

fixtures::BalBundle TwoImageBundle(std::uint8_t colour) {
    fixtures::BalBundle bundle;
    const std::vector<std::uint32_t> palette = {0x000000, 0xFFFFFF, 0xFFCC00, 0x3060C0};
    std::vector<std::uint8_t> dot(16 * 16, colour);
    dot[0] = 0;
    std::vector<std::uint8_t> ring(24 * 12, 1);
    for (std::size_t i = 30; i < 40; ++i) ring[i] = 0;
    bundle.Images.push_back({true, 0, 0, 0, fixtures::MakeBankImage8(16, 16, dot, palette)});
    bundle.Images.push_back({true, 4, 2, 0, fixtures::MakeBankImage8(24, 12, ring, palette)});
    bundle.Patterns = {{"wait", {{0, 0, 0}}}, {"Dot", {{0, 120, 80}, {1, 140, 90}}}};
    return bundle;
}

// The message window's wait icons, with the click animation the player
// looks for.
std::vector<std::uint8_t> WaitIcons() {
    fixtures::BalBundle bundle = TwoImageBundle(2);
    bundle.Animations = {{"クリック", {{1, 0, 10, {}}, {7, 0, 10, {}}, {3, 0, 0, {}}}}};
    return fixtures::WriteBal(bundle);
}

// Overlay and button animations: one that ends (so a wait for it ends) and
// one that loops.
std::vector<std::uint8_t> EffectBundle() {
    fixtures::BalBundle bundle = TwoImageBundle(3);
    bundle.Animations = {
        {"run", {{1, 0, 3, {}}, {2, 1, 3, {}}, {6, 4, 0, {}}, {5, 0, 1, {}}, {0, 0, 0, {}}}},
        {"loop", {{1, 1, 2, {}}, {7, 0, 2, {}}, {3, 0, 0, {}}}},
    };
    return fixtures::WriteBal(bundle);
}

// An opaque rim round a translucent inside, as the game's frames are.
std::vector<std::uint8_t> MessageFrame() {
    constexpr int W = 800, H = 176, Rim = 4;
    return fixtures::WriteBC(fixtures::PaintPicture(W, H, 32, 0, 424, [](int px, int py) {
        const bool rim = px < Rim || py < Rim || px >= W - Rim || py >= H - Rim;
        return rim ? fixtures::Colour{150, 170, 230, 255} : fixtures::Colour{16, 24, 64, 208};
    }));
}

std::vector<std::uint8_t> DataArchive() {
    fixtures::ArcgWriter data;
    data.Add("DATA", "MainWin.bmp", MessageFrame());
    data.Add("DATA", "N_SEL.BMP", fixtures::SolidPicture(500, 56, 32, 0, 0, {30, 30, 90, 255}));
    data.Add("DATA", "F_SEL.BMP", fixtures::SolidPicture(500, 56, 32, 0, 0, {90, 90, 200, 200}));
    data.Add("DATA", "TYPEWIN.BMP", fixtures::SolidPicture(162, 50, 32, 0, 0, {10, 60, 30, 255}));
    data.Add("DATA", "Cursor.bal", WaitIcons());
    data.Add("DATA", "fx.bal", EffectBundle());
    data.Add("PAnm", "fx.bal", EffectBundle());
    // The name plates (by the speakers' names) and two pictures more, so
    // the set also serves as an image button and as overlays.
    data.Add("DATA", "NAMES.mbf",
             fixtures::MenuSetWriter()
                 .Named("ミナ", fixtures::SolidPicture(120, 28, 32, 266, 430, {200, 120, 160, 230}))
                 .Named("on", fixtures::SolidPicture(60, 24, 24, 20, 20, {250, 40, 40}))
                 .Named("off", fixtures::SolidPicture(60, 24, 24, 20, 20, {40, 40, 250}))
                 .Build());
    data.Add("FACE", "mina.bmp", fixtures::SolidPicture(96, 96, 32, 40, 460, {220, 190, 160, 240}));
    return data.Build();
}

std::vector<std::uint8_t> PictureArchive() {
    fixtures::ArcgWriter pictures;
    pictures.Add("BG", "room", fixtures::WriteBC(fixtures::MakeTestPicture(160, 120, 24, 7)));
    pictures.Add("CG", "mina", fixtures::SolidPicture(200, 300, 32, 300, 120, {240, 200, 180, 220}));
    fixtures::Picture rule;
    rule.Width = 80;
    rule.Height = 60;
    rule.BitCount = 8;
    rule.Pixels.resize(static_cast<std::size_t>(fixtures::PictureStride(80, 8) * 60));
    for (std::size_t i = 0; i < rule.Pixels.size(); ++i) rule.Pixels[i] = static_cast<std::uint8_t>(i * 7);
    for (std::uint32_t i = 0; i < 256; ++i) rule.Palette.push_back(i * 0x010101u);
    pictures.Add("EFF", "rule", fixtures::WriteBM(rule));
    return pictures.Build();
}

// Shapes for the letters and the kana the seeds write, so that text is
// drawn and not only measured.
std::vector<std::pair<std::uint16_t, platform::GlyphShape>> Shapes() {
    std::vector<std::pair<std::uint16_t, platform::GlyphShape>> shapes;
    for (std::uint16_t c = 0x21; c < 0x7F; ++c) shapes.emplace_back(c, fixtures::SolidShape(8, 12, 48, 1, 12, 10));
    for (std::uint16_t c : fixtures::SjisCodes("あいうえおかきくけこはじめまして。ミナ【】"))
        shapes.emplace_back(c, fixtures::SolidShape(16, 18, 64, 2, 18, 20));
    return shapes;
}

struct Stage {
    std::string DataPath = fuzzsupport::SidePath("stage-data.arc");
    std::string PicturePath = fuzzsupport::SidePath("stage-pictures.arc");
    std::string SavePath = fuzzsupport::SidePath("stage-slot.sav");
    std::vector<std::pair<std::uint16_t, platform::GlyphShape>> GlyphShapes = Shapes();

    Stage() {
        platform::WriteFileAtomic(DataPath, DataArchive());
        platform::WriteFileAtomic(PicturePath, PictureArchive());
    }
};

const Stage& TheStage() {
    static const Stage stage;
    return stage;
}

std::unique_ptr<TArcLoad> OpenArchive(platform::MessageBoxes& messages, const std::string& path) {
    auto archive = std::make_unique<TArcLoad>(messages);
    fuzzsupport::Require(archive->Open(path), "an archive of the stage opens");
    return archive;
}

std::int32_t Host(void* context, std::string_view) {
    auto* count = static_cast<int*>(context);
    return (*count)++ % 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Stage& stage = TheStage();
    const std::string path = fuzzsupport::WriteScenarioInput(data, size);
    // A slot left by the input before must not be what this one loads.
    std::remove(stage.SavePath.c_str());

    fuzzsupport::HandleCheck handles;
    platform::HeadlessRasteriser glyphs;
    for (const auto& [code, shape] : stage.GlyphShapes) glyphs.SetGlyph(code, shape);
    platform::ManualClock clock;
    platform::HeadlessSound sound(clock);
    sound.VL_Init(nullptr);
    platform::RecordedMessageBoxes messages;
    auto box = std::make_unique<TDIBBox>();
    box->Glyphs = &glyphs;
    box->Create(ScreenWidth, ScreenHeight);
    {
        TScnPlay player(clock, sound);
        player.Messages = &messages;
        player.SetDIBBox(box.get());
        // Records that load pictures or draw windows cost up to a few
        // hundred microseconds each under the sanitizers (a millisecond and
        // more in the fuzzer's build), so a script that loops over them
        // without waiting gets a small budget a frame: 120 frames of it must
        // stay well inside the second an input may take. Scripts that wait
        // run on over a few frames more.
        player.FrameBudget = 4;
        player.ReadOnlySkipSwitch = 1;
        int hostCalls = 0;
        player.Hooks.HostCommand = decltype(player.Hooks.HostCommand)::Function(&hostCalls, &Host);
        player.ScriptArc = OpenArchive(messages, path);
        player.LoadNameTables();
        player.PictureArc = OpenArchive(messages, stage.PicturePath);
        player.DataArc = OpenArchive(messages, stage.DataPath);

        // As the game's start-up: the compositor's font, the layouts with
        // their frames, the glyph switch, the wait icons.
        const std::string face(OfferedFaces[0]);
        SetCompositorFont(*box, face);
        BuildBuiltinLayouts(*box, player.DataArc.get(), face);
        BuildBuiltinLayouts(*box, player.DataArc.get(), face, ChoiceLayout);
        box->GlyphMode = box->ProbeGlyphs();
        if (player.DataArc->Locate("data\\cursor.bal")) {
            box->LoadBal(player.DataArc->Handle, "CURSOR");
            player.DataArc->Reset();
        }

        player.StartScenario("start");
        for (int frame = 0; frame < Frames; ++frame) {
            clock.Advance(33);
            if (frame % 5 == 2) {
                const auto& spot = Spots[static_cast<std::size_t>(frame) % Spots.size()];
                player.MouseMove(0, spot[0], spot[1]);
            }
            if (frame % 7 == 3) {
                const auto& spot = Spots[static_cast<std::size_t>(frame / 7) % Spots.size()];
                player.MouseDown(frame % 2, 0, spot[0], spot[1]);
                player.MouseUp(frame % 2, 0, spot[0], spot[1]);
            }
            if (frame % 11 == 5) player.KeyDown(platform::vk::Return, 0);
            if (frame % 13 == 8) player.KeyDown(platform::vk::Down, 0);
            if (frame == 40) player.SetSkip(true);
            if (frame == 50) player.SetSkip(false);
            if (frame == 90) player.KeyDown(platform::vk::Control, 0);
            if (frame == 100) player.KeyUp(platform::vk::Control, 0);
            if (frame == SaveFrame) {
                player.SaveGame(stage.SavePath);
                player.LoadGame(stage.SavePath);
            }
            player.Update(static_cast<std::uint8_t>(frame % 3 != 0));
            fuzzsupport::Require(player.Pc <= player.ScriptSize(), "the program counter stays in the file");
            fuzzsupport::Require(player.State.WindowCount >= 0 && player.State.WindowCount <= 8,
                                 "the window records stay in their array");
            fuzzsupport::Require(player.State.ButtonCount >= 0 && player.State.ButtonCount <= tagSCNSTATE::MaxButtons,
                                 "the button records stay in their array");
        }
        fuzzsupport::FinishScenarioRun(player, data, size);
    }
    return 0;
}
