#pragma once

#include <string>

// An image set: many named pictures packed in one archive entry. Only what
// the compositor itself touches so far.
class TMBF {
public:
    std::string Name;
};
