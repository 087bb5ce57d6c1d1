#pragma once

#include <cstdint>
#include <string>

// An animation bundle, shared by the players that run its animations. Only
// what the compositor itself touches so far.
class TBal {
public:
    std::string BalName;
    std::int32_t RefCount = 1;
};
