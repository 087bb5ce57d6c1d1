#pragma once

#include "tests/fixtures/SampleGame.h"
#include "tests/fixtures/ScenarioAssembler.h"
#include "tests/fixtures/ScriptArchiveWriter.h"
#include "tests/shell/ShellDriver.h"

namespace testsupport {

// The title's three scenarios with pages that wait for the reader (each
// page ends in "/p"), so that a test can click through them: two pages, a
// choice at (150, 200) and (150, 270), and one page after each answer.
// Messages 1 to 4, 11 to 14 and 21 to 24.
inline void UseWaitingScenarios(fixtures::SampleGame& game) {
    game.Scripts = fixtures::ScriptArchiveWriter(fixtures::AssembleScenario(u8R"(
table RegTbl
var SYS.STAGE = 0
table FlgTbl
var SYS.CLEAR = 0

file アタックモード
window イベント
msg 1
text "一頁目です。/p"
msg 2
text "二頁目です。/p"
button place 150 200 0 70
button 0 0 "はい" yes layout 選択パネル
button 0 0 "いいえ" no layout 選択パネル
waitchoice
label yes
msg 3
text "はいの頁です。/p"
end
label no
msg 4
text "いいえの頁です。/p"
end

file イベントモード選択画面
window イベント
msg 11
text "一頁目です。/p"
msg 12
text "二頁目です。/p"
button place 150 200 0 70
button 0 0 "第一話" one layout 選択パネル
button 0 0 "第二話" two layout 選択パネル
waitchoice
label one
msg 13
text "第一話です。/p"
end
label two
msg 14
text "第二話です。/p"
end

file 回想モード
window イベント
msg 21
text "一頁目です。/p"
msg 22
text "二頁目です。/p"
button place 150 200 0 70
button 0 0 "もう一度" again layout 選択パネル
button 0 0 "戻る" back layout 選択パネル
waitchoice
label again
msg 23
text "もう一度です。/p"
end
label back
msg 24
text "戻ります。/p"
end
)"));
}

inline ShellDriver::Options WaitingGame() {
    ShellDriver::Options options;
    options.EditGame = UseWaitingScenarios;
    return options;
}

} // namespace testsupport
