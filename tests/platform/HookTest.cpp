#include "platform/Hook.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A holder of a hook whose handler deletes it, as a dialog deletes its menu
// from the menu's selection hook.
struct Menu {
    platform::Hook<void(Menu*, int)> OnSelect;
    std::vector<int>* Log = nullptr;
    void Select(int i) {
        // Only the hook call may follow: the handler may delete this menu.
        OnSelect(this, i);
    }
};

struct Owner {
    std::unique_ptr<Menu> Held;
    std::vector<int> Seen;
    void MenuSelect(Menu* sender, int i) {
        Seen.push_back(i);
        if (sender == Held.get() && i == 2) Held.reset();
    }
    int Twice(int v) { return 2 * v; }
};

TEST(Hook, EmptyUntilSetAndCallsTheMethod) {
    platform::Hook<int(int)> h;
    EXPECT_FALSE(h.Assigned());
    EXPECT_EQ(h(5), 0);
    Owner o;
    h = platform::Hook<int(int)>::Bind<&Owner::Twice>(&o);
    EXPECT_TRUE(h);
    EXPECT_EQ(h(21), 42);
    auto copy = h;
    EXPECT_EQ(copy, h);
    h.Clear();
    EXPECT_FALSE(h);
    EXPECT_EQ(copy(1), 2);
}

TEST(Hook, HandlerMayDeleteTheCaller) {
    Owner o;
    o.Held = std::make_unique<Menu>();
    o.Held->OnSelect = platform::Hook<void(Menu*, int)>::Bind<&Owner::MenuSelect>(&o);
    o.Held->Select(1);
    ASSERT_TRUE(o.Held);
    o.Held->Select(2); // deletes the menu inside the call; the sanitizers watch
    EXPECT_FALSE(o.Held);
    EXPECT_EQ(o.Seen, (std::vector<int>{1, 2}));
}

TEST(Hook, FunctionsWithAContext) {
    int total = 0;
    auto h = platform::Hook<void(int)>::Function(&total, [](void* c, int v) { *static_cast<int*>(c) += v; });
    h(3);
    h(4);
    EXPECT_EQ(total, 7);
}

} // namespace
