/*
 * Interprets the loaded script record by record and sets the mode for what follows. Execute copies
 * the record at Pc, moves Pc past it and dispatches on its second byte; it loops until a record
 * asks for a pause, the script ends or the frame's budget is used up. The handlers share
 * CurrentWindow, MessageBuffer and Mode with it: a message number prepares the window, text is
 * stored in it and a page end closes the page.
 */
#include "scenario/ScnPlay.h"

#include "graphics/DibBox.h"
#include "graphics/TextLayout.h"
#include "scenario/ScnRecord.h"

#include <algorithm>
#include <cstring>

bool TScnPlay::Execute() {
    tagWINDOWREC* window = CurrentWindow;
    // Each record is copied before it is handled, so a handler that loads
    // another file still reads its own record.
    std::uint8_t record[scnrecord::BufferSize];
    for (;;) {
        // A loop of records that never waits gives the frame back here and
        // goes on at the next update.
        if (FrameRecords >= FrameBudget) return false;
        ++FrameRecords;

        const std::uint32_t length = RecordLength(Pc);
        if (length == 0) {
            Running = 0;
            Mode = ModeEnded;
            ReportEnd();
            return false;
        }
        CopyRecord(Pc, record);
        // Pc is past the record before its handler runs, so a handler that sets Pc itself has the
        // last word. The clamp stops at the script's end: with 100 bytes, Pc 96 and length 8 give
        // 100, not 104.
        Pc = static_cast<std::uint32_t>(std::min<std::size_t>(Pc + length, ScriptSize()));

        switch (record[1]) {
        case 0x07:
            MessageNumberRecord(record, window);
            break;
        case 0x09:
            TextRecord(record);
            return false;
        case 0x0a:
            if (Frameless) break;
            PageEndRecord();
            return true;
        case 0x01:
            Hooks.Number(scnrecord::I16(record, 2));
            break;
        case 'L':
            if (Frameless) CopyScreen(nullptr, Bg);
            SelectWindow(scnrecord::Text(record, 2));
            // SelectWindow can change CurrentWindow, and this local is what a later message number
            // record receives.
            window = CurrentWindow;
            break;
        case '.':
            if (CommandRecord(record) == 0) return true;
            break;
        case '!':
            JumpRecord(record);
            break;
        case '@':
        case 0xFF:
            if (!CallStack.empty()) Return();
            else Mode = ModeEnded;
            return false;
        case '&':
            Title = std::string(scnrecord::Text(record, 2));
            break;
        case 'F':
            FlagRecord(record);
            break;
        case 'R':
            RegisterRecord(record);
            break;
        case 'C':
            Countdown = scnrecord::I16(record, 2);
            Mode = Countdown != 0 ? ModeCountdown : ModeWaitReader;
            return false;
        case '>':
            if (HostCommandRecord(record)) return true;
            break;
        case 'G':
            LayerRecord(record);
            break;
        case '~':
            TransitionRecord(record);
            return false;
        case '*':
            EffectRecord(record);
            return false;
        case 'P':
            OverlayRecord(record);
            // PartAnimation sets this mode for a 'w' animation; going on would run the next
            // records before it has finished.
            if (Mode == ModeAnimWait) return false;
            break;
        case 'B':
            SliderRecord(record);
            break;
        case '%':
            SpeakerRecord(record);
            break;
        case '$':
            ButtonRecord(record);
            break;
        case '?':
            SelectRecord(record);
            break;
        case 'W':
            SoundRecord(record);
            return false;
        case 'M':
            MusicRecord(record);
            return false;
        case '#':
            VoiceRecord(record);
            return true;
        default:
            // Labels, the zero opcode and opcodes this player does not know
            // are passed over.
            break;
        }
    }
}

void TScnPlay::MessageNumberRecord(const std::uint8_t* record, tagWINDOWREC*& window) {
    MessageColour = 15;
    const std::uint32_t number = scnrecord::U32(record, 2);
    // TestAndMarkRead takes numbers below 65536; for others CurrentMessageRead stays as it was. It
    // returns the state before marking, so a first reading gives 0 and may stop skipping, and a
    // second gives 1.
    if (number < 65536) {
        if (TestAndMarkRead(number)) {
            CurrentMessageRead = 1;
        } else {
            CurrentMessageRead = 0;
            if (ReadOnlySkipInForce()) SetSkip(false);
        }
    }
    if (!window) {
        window = State.WindowCount == 0 ? NewWindowRecord(nullptr) : WindowRecordAt(State.WindowIndex);
    }
    // In a framed window each message is a page of its own.
    if (window && !Frameless) window->StoredCount = 0;
    CurrentWindow = window;
}

void TScnPlay::TextRecord(const std::uint8_t* record) {
    // The whole of MessageBuffer is filled, so it must not be larger than Execute's record buffer.
    // The text handed to BeginText then lies in a member and not in that local array.
    std::memcpy(MessageBuffer.data(), record, MessageBuffer.size());
    const char* text = reinterpret_cast<const char*>(MessageBuffer.data() + 2);
    AddBacklogLine(scnrecord::Text(MessageBuffer.data(), 2));
    Mode = ModeTyping;
    if (CurrentWindow) {
        if (CurrentWindow->StoredCount == 0) BeginMessage(CurrentWindow);
        AppendStoredRecord(CurrentWindow, MessageBuffer.data());
    }
    if (DibBox && CurrentLayout) DibBox->BeginText(CurrentLayout, CurrentLayout->Row, text);
    TypingCounter = 0;
}

bool TScnPlay::PageEndRecord() {
    AddBacklogLine("/");
    if (CurrentWindow) {
        CurrentWindow->Flags |= tagWINDOWREC::FlagPageEnded;
        // A non-zero Continue suppresses one page wait and is used up by it; the Wait hook is
        // called either way.
        if (CurrentWindow->Continue == 0) Mode = ModePageWait;
        else CurrentWindow->Continue = 0;
    }
    Hooks.Wait(this);
    return true;
}

bool TScnPlay::HostCommandRecord(const std::uint8_t* record) {
    // With a first byte below 3 or no hook the answer stays -1, and Execute goes on to the next
    // record.
    std::int32_t answer = -1;
    if (record[0] >= 3 && Hooks.HostCommand) {
        const std::string text(scnrecord::Text(record, 2));
        answer = Hooks.HostCommand(text);
    }
    return answer == 0;
}
