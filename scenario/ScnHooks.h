#pragma once

#include "platform/Hook.h"

#include <cstdint>
#include <string_view>

class TScnPlay;
struct tagSBUTTON;

// Everything the player reports upward goes through one of these, in the
// order of the owner's table. Every hook starts empty and is tested before
// each call; texts are Shift-JIS.
struct TScnHooks {
    // 1 Present, last: copy the dirty part of the back buffer to the window.
    platform::Hook<void(TScnPlay*)> Repaint;
    // 2 Present, before Repaint.
    platform::Hook<void(TScnPlay*)> PreRepaint;
    // 3 The start of every wait for the reader.
    platform::Hook<void(TScnPlay*)> Wait;
    // 4 The number record.
    platform::Hook<void(std::int16_t)> Number;
    // 5 The backlog was closed.
    platform::Hook<void(TScnPlay*)> BacklogClosed;
    // 6 The main message window changed (skip, auto, shown).
    platform::Hook<void(TScnPlay*)> MainWindow;
    // 7 Present, after a transition ended.
    platform::Hook<void(TScnPlay*)> AfterTransition;
    // 8 A window frame was drawn.
    platform::Hook<void(TScnPlay*)> FrameShown;
    // 9 The script ended; called once per end, with 0.
    platform::Hook<void(std::int32_t)> EndOfScript;
    // 10 A return reached a call entry of the owner; emptied after the call.
    platform::Hook<void(std::int32_t)> ReturnToOwner;
    // 11 The '>' record and the player's own texts; the answer steers the
    // interpreter.
    platform::Hook<std::int32_t(std::string_view)> HostCommand;
    // 12 Control command 34.
    platform::Hook<std::int32_t(std::string_view)> ScriptCommand;
    // 13 A click on a link word, with the word.
    platform::Hook<void(std::string_view)> Link;
    // 14 Supplies the byte an IF tests instead of the player's own flag.
    platform::Hook<std::uint8_t*(std::int16_t)> FlagSource;
    // 15 After an 'F' record.
    platform::Hook<void(std::int16_t)> FlagChanged;
    // 16 After an 'R' record.
    platform::Hook<void(std::int16_t)> RegisterChanged;
    // 17 A script file is entered.
    platform::Hook<std::int32_t(std::string_view)> ScriptFile;
    // 18 A jump found its label.
    platform::Hook<std::int32_t(std::string_view)> Label;
    // 19 The hover test of a layout-pair button: non-zero keeps the focus.
    platform::Hook<std::int32_t(tagSBUTTON*)> ButtonFilter;
    // 20 A left click on a focused button: non-zero takes the click.
    platform::Hook<std::int32_t(tagSBUTTON*)> ButtonClick;
    // 21 Control commands 11 and 12.
    platform::Hook<void(std::int32_t)> Option;
    // 22 Every change of the window-shown byte.
    platform::Hook<void(std::uint8_t)> WindowShown;
    // 23 The window was toggled: 1 shown, 0 hidden.
    platform::Hook<void(std::uint8_t)> WindowToggled;
    // 24 The script's menu value changed.
    platform::Hook<void(std::int32_t)> MenuValue;
    // 25 Before a voice plays: -1 means do not play it.
    platform::Hook<std::int32_t(std::string_view, std::uint32_t, std::uint32_t)> Voice;
};
