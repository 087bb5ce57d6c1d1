#include "scenario/ScnPlay.h"

#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "graphics/TextLayout.h"
#include "platform/Files.h"
#include "scenario/ScnRecord.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Reads the entry an archive has just located, whole, and closes the
// handle. The size comes from the archive's index, so it is checked against
// what the file really holds before anything is allocated for it.
bool ReadLocatedEntry(TArcLoad& arc, std::vector<std::uint8_t>& out, std::size_t& length) {
    const std::int64_t fileLength = platform::FileLength(arc.Handle);
    const std::uint64_t end = static_cast<std::uint64_t>(arc.Offset) + arc.Size;
    if (fileLength < 0 || end > static_cast<std::uint64_t>(fileLength) ||
        arc.Size > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max() - 1)) {
        arc.Close();
        return false;
    }
    if (out.size() < static_cast<std::size_t>(arc.Size) + 1) out.assign(static_cast<std::size_t>(arc.Size) + 1, 0);
    const std::int32_t got = arc.Read(out.data(), static_cast<std::int32_t>(arc.Size));
    arc.Close();
    length = got > 0 ? static_cast<std::size_t>(got) : 0;
    // The closing zero: every walk ends here, whatever the file's last record said.
    out[length] = 0;
    return true;
}

} // namespace

bool TScnPlay::LocateScript(std::string_view file) {
    FrameRecords = FrameRecords > std::numeric_limits<std::uint32_t>::max() - ScriptLoadRecords
                       ? std::numeric_limits<std::uint32_t>::max()
                       : FrameRecords + ScriptLoadRecords;
    return ScriptArc && ScriptArc->Locate(file);
}

bool TScnPlay::LoadLocatedScript() {
    std::size_t length = 0;
    if (!ReadLocatedEntry(*ScriptArc, Script, length)) return false;
    // A larger file replaced the buffer by one of its size; a smaller one
    // after it keeps that buffer.
    Capacity = std::max(Capacity, Script.size() - 1);
    ScriptLength = length;
    LabelsIndexed = false;
    return true;
}

bool TScnPlay::ReadScriptEntry(std::vector<std::uint8_t>& out, std::size_t& length) {
    return ScriptArc && ReadLocatedEntry(*ScriptArc, out, length);
}

void TScnPlay::UseScriptBuffer(std::vector<std::uint8_t> bytes, std::size_t length) {
    if (bytes.size() > Script.size()) {
        Script = std::move(bytes);
    } else {
        std::copy_n(bytes.begin(), length, Script.begin());
    }
    Script[length] = 0;
    Capacity = std::max(Capacity, Script.size() - 1);
    ScriptLength = length;
    LabelsIndexed = false;
}

void TScnPlay::LoadNameTables() {
    if (!ScriptArc) return;
    const auto load = [this](const char* name, std::vector<std::uint8_t>& table, bool& present) {
        if (present || !ScriptArc->Locate(name)) return;
        std::vector<std::uint8_t> bytes;
        std::size_t length = 0;
        if (!ReadLocatedEntry(*ScriptArc, bytes, length)) return;
        bytes.resize(length);
        table = std::move(bytes);
        present = true;
    };
    load("RegTbl", RegTbl, HasRegTbl);
    load("FlgTbl", FlgTbl, HasFlgTbl);
}

std::uint32_t TScnPlay::RecordLength(std::uint32_t offset) const { return ByteAt(offset); }

void TScnPlay::CopyRecord(std::uint32_t offset, std::uint8_t* out) const {
    std::memset(out, 0, scnrecord::BufferSize);
    const std::size_t length = ByteAt(offset);
    if (offset >= ScriptLength) return;
    std::memcpy(out, Script.data() + offset, std::min(length, ScriptLength - offset));
}

void TScnPlay::OpenScenario(std::string_view file) {
    CurrentMessageRead = 0;
    Skip = 0;
    BacklogOpen = 0;
    Countdown = 0;
    // Only a file that is there becomes the current one, so a save made
    // afterwards names a file that can be loaded.
    if (!LocateScript(file)) return;
    const std::int32_t index = ScriptArc->FileNo;
    if (!LoadLocatedScript()) return;
    FileName = std::string(file);
    if (Title.empty()) Title = FileName;
    MarkScenarioSeen(file, index);
    Pc = 0;

    ResetButtonPlacement();
    InstantTransition = 0;
    SubWindowClose = 0;
    DeleteButtons();

    Mode = ModeRun;
    SetSuspend(0);
    Running = 1;
    EndReported = false;
}

void TScnPlay::Goto(std::string_view target) { GotoTarget(target); }

bool TScnPlay::GotoTarget(std::string_view target) {
    DropPendingVoice();
    if (target.empty()) return false;
    if (target[0] != '@') return FindLabel(target);

    std::string_view file = target.substr(1);
    std::string_view label;
    bool hasLabel = false;
    if (const std::size_t colon = file.find(':'); colon != std::string_view::npos) {
        label = file.substr(colon + 1);
        file = file.substr(0, colon);
        hasLabel = true;
    }
    // The owner hears of the file before it is looked for.
    const std::string fileName(file);
    Hooks.ScriptFile(fileName);
    if (!LocateScript(fileName)) return false;
    const std::int32_t index = ScriptArc->FileNo;
    if (!LoadLocatedScript()) return false;
    FileName = fileName;
    if (Title.empty()) Title = FileName;
    MarkScenarioSeen(FileName, index);
    Pc = 0;
    SetSuspend(0);
    if (hasLabel) FindLabel(std::string(label));
    return true;
}

bool TScnPlay::FindLabel(std::string_view label) {
    if (!LabelsIndexed) {
        // The walk a search would make, once: from the start to the length
        // 0, the first label of a name winning.
        Labels.clear();
        std::size_t offset = 0;
        for (;;) {
            const std::size_t length = ByteAt(offset);
            if (length == 0) break;
            const std::size_t end = std::min(offset + length, ScriptLength);
            if (length >= 2 && ByteAt(offset + 1) == ':') {
                const std::size_t start = std::min(offset + 2, end);
                Labels.emplace(std::string(scnrecord::BoundedText(Script.data() + start, end - start)),
                               static_cast<std::uint32_t>(end));
            }
            offset = end;
        }
        LabelsIndexed = true;
    }
    const auto found = Labels.find(std::string(label));
    if (found == Labels.end()) return false;
    Pc = found->second;
    // The label may be a temporary: the hook gets its own copy.
    const std::string name(label);
    Hooks.Label(name);
    return true;
}

void TScnPlay::JumpRecord(const std::uint8_t* record) {
    std::string_view target = scnrecord::Text(record, 2);
    const bool call = !target.empty() && target[0] == '!';
    if (!call) {
        GotoTarget(target);
        return;
    }
    target.remove_prefix(1);
    if (CallStack.size() >= MaxCallDepth) return;
    CallStack.push_back(tagCALLDATA{FileName, Pc});
    const std::size_t depth = CallStack.size();
    // A call whose target is not there must not leave its entry behind, or
    // the next return would run the code after the call twice.
    if (!GotoTarget(target) && CallStack.size() == depth) CallStack.pop_back();
}

void TScnPlay::Return() {
    DropPendingVoice();
    if (CallStack.empty()) {
        Mode = ModeEnded;
        return;
    }
    tagCALLDATA entry = std::move(CallStack.back());
    CallStack.pop_back();
    ReturnToOwnerFlag = false;
    if (entry.FileName.empty()) {
        if (CallStack.empty()) {
            Mode = ModeEnded;
            return;
        }
        entry = std::move(CallStack.back());
        CallStack.pop_back();
        ReturnToOwnerFlag = true;
    }
    // A return into the file that is loaded finds it as it was read.
    if (entry.FileName != FileName || ScriptLength == 0) {
        if (!LocateScript(entry.FileName)) return;
        if (!LoadLocatedScript()) return;
        FileName = entry.FileName;
    }
    if (Title.empty()) Title = FileName;
    // A file that changed since the call cannot hold the position: play ends
    // at its end rather than reading outside it.
    Pc = static_cast<std::uint32_t>(std::min<std::size_t>(entry.ReturnOffset, ScriptLength));
    Suspended = ReturnToOwnerFlag ? 1 : 0;
    if (ReturnToOwnerFlag) {
        const auto hook = Hooks.ReturnToOwner;
        Hooks.ReturnToOwner.Clear();
        hook(0);
    }
}

void TScnPlay::ClearCallStack() { CallStack.clear(); }

bool TScnPlay::SkipBlock(bool elseEnds) {
    // The record right after the IF or ELSE is examined too: a block that
    // is empty ends at once.
    for (;;) {
        const std::size_t length = ByteAt(Pc);
        if (length == 0) return false;
        const std::size_t end = std::min<std::size_t>(Pc + length, ScriptLength);
        const bool ends = length >= 3 && ByteAt(Pc + 1) == '.' &&
                          (ByteAt(Pc + 2) == 4 || (elseEnds && ByteAt(Pc + 2) == 3)) && Pc + 2 < end;
        Pc = static_cast<std::uint32_t>(end);
        if (ends) return true;
    }
}

void TScnPlay::SkipToElse() {
    if (!SkipBlock(true)) Stop();
}

void TScnPlay::SkipToEndIf() {
    if (!SkipBlock(false)) Stop();
}

char TScnPlay::PeekOpcode() const {
    if (ByteAt(Pc) < 2) return 0;
    return static_cast<char>(ByteAt(Pc + 1));
}

std::int32_t TScnPlay::NextWindowIndex() const {
    std::size_t offset = Pc;
    for (;;) {
        const std::size_t length = ByteAt(offset);
        if (length == 0) return -1;
        const std::size_t end = std::min(offset + length, ScriptLength);
        const std::uint8_t opcode = length >= 2 ? ByteAt(offset + 1) : 0;
        if (opcode == 0x09) return CurrentWindow ? CurrentWindow->LayoutNumber : -1;
        if (opcode == 'L') {
            std::uint8_t record[scnrecord::BufferSize];
            CopyRecord(static_cast<std::uint32_t>(offset), record);
            const std::string_view name = scnrecord::Text(record, 2);
            // As the window record will select it: a '-' name closes a window,
            // an empty or unknown one opens the first layout.
            if (!name.empty() && name[0] == '-') return -1;
            const tagTXTLAYOUT* layout = DibBox && !name.empty() ? DibBox->FindLayout(name) : nullptr;
            if (!layout && DibBox) layout = DibBox->GetLayout(0);
            return layout ? layout->ListIndex : -1;
        }
        offset = end;
    }
}
