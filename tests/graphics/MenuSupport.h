#pragma once

#include "graphics/DibBox.h"
#include "graphics/MenuMan.h"
#include "platform/Files.h"
#include "tests/fixtures/MenuSetWriter.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// The calls a menu made to its hooks, in order, as "select 2", "sound 1",
// "focus 0", "leave -1", "change 3", "paint", "destroy".
struct HookLog {
    std::vector<std::string> Calls;
    TMenuMan* Seen = nullptr;

    void Select(TMenuMan*, int i) { Calls.push_back("select " + std::to_string(i)); }
    void Focus(TMenuMan*, int i) { Calls.push_back("focus " + std::to_string(i)); }
    void Leave(TMenuMan*, int i) { Calls.push_back("leave " + std::to_string(i)); }
    void Change(TMenuMan*, int i) { Calls.push_back("change " + std::to_string(i)); }
    void Sound(TMenuMan*, int i) { Calls.push_back("sound " + std::to_string(i)); }
    void Paint(TMenuMan* m, int) {
        Seen = m;
        Calls.push_back("paint");
    }

    // Fills every hook of the menu but OnDestroy.
    void Attach(TMenuMan& menu) {
        using H = TMenuMan::MenuHook;
        menu.OnSelect = H::Bind<&HookLog::Select>(this);
        menu.OnFocus = H::Bind<&HookLog::Focus>(this);
        menu.OnLeave = H::Bind<&HookLog::Leave>(this);
        menu.OnChange = H::Bind<&HookLog::Change>(this);
        menu.OnSound = H::Bind<&HookLog::Sound>(this);
        menu.OnPaint = H::Bind<&HookLog::Paint>(this);
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(Calls);
        return out;
    }
};

using Calls = std::vector<std::string>;

// A compositor with a small back buffer and a folder for the sets.
class MenuTest : public ::testing::Test {
protected:
    explicit MenuTest(int width = fixtures::SampleWidth, int height = fixtures::SampleHeight) {
        Box.Create(width, height);
    }

    // A new menu on the compositor, loaded from the set as a file.
    std::unique_ptr<TMenuMan> LoadMenu(const fixtures::MenuSetWriter& set) { return LoadBytes(set.Build()); }
    std::unique_ptr<TMenuMan> LoadBytes(const std::vector<std::uint8_t>& bytes) {
        Dir.Write("menu.mbf", bytes);
        auto menu = std::make_unique<TMenuMan>(&Box);
        menu->Load(Dir / "menu.mbf", platform::FileOpenRead(Dir / "menu.mbf"));
        return menu;
    }

    void TearDown() override { EXPECT_EQ(platform::OpenFileHandleCount(), HandlesBefore); }

    fixtures::TempDir Dir;
    TDIBBox Box;
    const int HandlesBefore = platform::OpenFileHandleCount();
};

} // namespace testsupport
