/*
 * Checks where the data and config folders come from: the XDG variable if it holds an absolute
 * path, otherwise a fixed folder below the home one. Each case sets HOME and both variables before
 * it asks, so the machine's own environment does not decide the result.
 */
#include "platform/XdgFolders.h"

#include "tests/platform/ScopedEnv.h"

#include <gtest/gtest.h>

namespace {

TEST(XdgFolders, VariablesThatAreNotAbsoluteFallBackToTheHomeFolder) {
    // Trailing slashes must go before joining: "/d/" gives "/d", and HOME "/" gives "/.config",
    // not "//.config".
    struct Case {
        const char* Home;
        const char* Data;
        const char* Config;
        std::string WantData, WantConfig;
    } cases[] = {
        {"/home/u", nullptr, nullptr, "/home/u/.local/share", "/home/u/.config"},
        {"/home/u/", "", "", "/home/u/.local/share", "/home/u/.config"},
        {"/home/u", "rel/data", "./cfg", "/home/u/.local/share", "/home/u/.config"},
        {"/home/u", "/d/", "/c", "/d", "/c"},
        {"/", nullptr, nullptr, "/.local/share", "/.config"},
    };
    for (const Case& c : cases) {
        // Data can be null in this table, and a null pointer must not be added to a string; Home
        // is set in each row.
        SCOPED_TRACE(std::string(c.Home) + " " + (c.Data ? c.Data : "(unset)"));
        fixtures::ScopedEnv home("HOME", c.Home);
        fixtures::ScopedEnv data("XDG_DATA_HOME", c.Data);
        fixtures::ScopedEnv config("XDG_CONFIG_HOME", c.Config);
        EXPECT_EQ(platform::XdgDataHome(), c.WantData);
        EXPECT_EQ(platform::XdgConfigHome(), c.WantConfig);
    }
    // Without $HOME, the account's home folder.
    fixtures::ScopedEnv home("HOME", nullptr);
    EXPECT_EQ(platform::HomeFolder().front(), '/');
}

} // namespace
