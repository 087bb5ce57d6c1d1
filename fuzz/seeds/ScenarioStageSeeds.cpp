#include "fuzz/SeedWriters.h"
#include "tests/fixtures/ScenarioAssembler.h"

#include <algorithm>
#include <string_view>

// Scenes on the game's stage: message windows with text, speakers with
// plates and faces, choices and button rows, picture layers with
// transitions, overlays and image sets. Each is still on screen at the
// frame where the target saves and loads.

namespace {

// The script "start" and, as the second half of the input, the script
// "sub": the shorter one is padded with zeros after its end.
std::vector<std::uint8_t> StartAndSub(std::u8string_view start, std::u8string_view sub) {
    std::vector<std::uint8_t> first = fixtures::AssembleScript(start);
    std::vector<std::uint8_t> second = fixtures::AssembleScript(sub);
    const std::size_t half = std::max(first.size(), second.size());
    first.resize(half, 0);
    second.resize(half, 0);
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace

PELMIRA_FUZZ_SEEDS(ScenarioStage) {
    fuzzseeds::SeedList seeds;
    seeds.push_back({"window-text", StartAndSub(u8R"(
        title "第一話"
        window イベント
        speaker "ミナ" "mina"
        msg 1
        text "はじめまして。/n"
        text "ミナです。/c"
        text "[20go]あい/p"
        msg 2
        speaker
        text "あいうえお/p"
        loadimages "DATA\NAMES.mbf"
        speaker "ミナ" "mina"
        msg 3
        text "かきくけこ/r"
        closewindow イベント
        jump @sub
    )", u8R"(
        label top
        window イベント名前
        msg 4
        speaker "ミナ"
        text "おかえり。/p"
        windowtoggled 1
        hidewindows
        msg 5
        text "まして/p"
        end
    )")});
    seeds.push_back({"choices", StartAndSub(u8R"(
        window イベント
        msg 1
        text "はい？/p"
        choice "はい" yes
        choice "いいえ" no
        waitchoice
        label yes
        reg 3 += 1
        msg 2
        text "はい。/p"
        call @sub
        jump start
        label no
        choice clear
        end
    )", u8R"(
        msg 3
        text "いいえ/p"
        return
    )")});
    seeds.push_back({"buttons", StartAndSub(u8R"(
        window イベント
        msg 1
        text "えらんで/p"
        button place 150 200 0 70
        button 0 0 "はい" yes layout 選択パネル
        button 0 0 "いいえ" no layout 選択パネル
        button 20 20 "on" yes image "DATA\NAMES.mbf"
        button 300 20 "fx" no anim fx.bal
        button 500 20 "dot" yes pattern CURSOR
        button shuffle
        waitchoice
        label yes
        button remove "はい"
        msg 2
        text "はい/p"
        end
        label no
        jump @sub
    )", u8R"(
        button 0 0 "もう一度" again layout 選択パネル
        waitchoice
        label again
        end
    )")});
    seeds.push_back({"layers", StartAndSub(u8R"(
        picture 0 0 0 "BG\room"
        picture 1 0 0 "CG\mina"
        transition 1
        overlay O "CURSOR.Dot"
        overlay A w "fx.run"
        overlay A "fx.loop"
        loadimages "DATA\NAMES.mbf"
        overlay M "NAMES.on"
        window イベント
        msg 1
        text "かきくけこ/p"
        picture 2 100 0 "EFF\rule"
        transition 4
        effect 1
        overlay M "-NAMES.on"
        overlay A s "fx.loop"
        freeimages "DATA\NAMES.mbf"
        picture 1 0 0 ""
        transition 0
        jump @sub
    )", u8R"(
        showwindowfade
        waitanim
        msg 2
        text "あいうえお/p"
        end
    )")});
    // Everything at once, waiting for a choice over the save frame, so the
    // save image holds windows, layers, overlays and buttons to restore.
    seeds.push_back({"save", StartAndSub(u8R"(
        title "セーブ"
        picture 0 0 0 "BG\room"
        picture 1 0 0 "CG\mina"
        transition 0
        overlay O "CURSOR.wait"
        overlay A "fx.loop"
        loadimages "DATA\NAMES.mbf"
        overlay M "NAMES.off"
        window イベント
        speaker "ミナ" "mina"
        msg 1
        text "セーブして/n"
        flag 7 on
        reg 2 = 9
        button place 150 200 0 70
        button 0 0 "はい" yes layout 選択パネル
        button 0 0 "いいえ" no layout 選択パネル
        button 20 20 "on" yes image "DATA\NAMES.mbf"
        timerstart
        timerwait 2500
        waitchoice
        label yes
        call @sub
        end
        label no
        end
    )", u8R"(
        msg 2
        text "ロードした/p"
        return
    )")});
    return seeds;
}
