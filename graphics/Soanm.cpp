#include "graphics/Soanm.h"

SOANM::SOANM() { SetName("0"); }

SOANM::~SOANM() {
    if (SoBal) SoBal->Release();
}

void SOANM::SetBal(TBal* bundle) {
    // The new reference is taken before the old one goes, so setting the same
    // bundle again cannot delete it; a replaced bundle is not leaked.
    if (bundle) bundle->AddRef();
    if (SoBal) SoBal->Release();
    SoBal = bundle;
}

void SOANM::SetName(std::string_view text) {
    FullName = text;
    const std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos) {
        AnimPart = text;
        SetPart.clear();
    } else {
        AnimPart = text.substr(dot + 1);
        SetPart = text.substr(0, dot);
    }
}
