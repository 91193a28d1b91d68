// The device page the game's device button opens: one HTML document with its
// style and its picture (an inline SVG keyboard) inside, so it shows the same
// with no network beyond this service.

#include "service/ServiceReplies.h"

namespace service {

// Hands out a reference to one string that lives until the program ends, so callers can keep it
// without a copy; exportCommand writes these same bytes to device/piano.html.
const std::string& devicePage() {
    // Built on the first call; if threads arrive together, one builds it and the others wait. The
    // raw string ends at its closing HTML delimiter, so a comment put inside would become part of
    // the page. The eight white keys are 40 wide from x=8, ending at 8+8*40=328, which leaves an 8
    // margin in the 336 box. A black key is 24 wide and centred on a boundary (36+12=48), with
    // none at 128 and 288; the last is cut to 12 to end at 328. SVG paints in document order, so
    // the green key must stay between the white and black groups for the black key at 156 to
    // overlap it.
    static const std::string page = R"HTML(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>连接钢琴</title>
<style>
  body { margin: 0; font-family: "WenQuanYi Micro Hei", "Noto Sans CJK SC", "PingFang SC", sans-serif;
         background: #fff7e6; color: #4a2a14; }
  header { background: #d48a45; color: #fffdf7; padding: 24px 20px 20px; }
  header h1 { margin: 0 0 6px; font-size: 28px; }
  header p { margin: 0; font-size: 16px; opacity: .9; }
  main { max-width: 720px; margin: 0 auto; padding: 8px 16px 32px; }
  section { background: #fffdf7; border-radius: 14px; margin: 16px 0; padding: 16px 20px;
            box-shadow: 0 2px 6px rgba(74, 42, 20, .15); }
  h2 { font-size: 21px; margin: 4px 0 10px; }
  ol { margin: 0; padding-left: 1.4em; line-height: 1.7; font-size: 17px; }
  .tip { font-size: 15px; color: #8a5a34; margin: 10px 0 0; }
  svg { display: block; width: 100%; max-width: 480px; margin: 4px auto 12px; }
</style>
</head>
<body>
<header>
  <h1>连接钢琴</h1>
  <p>用带灯光的智能钢琴或 MIDI 键盘来弹奏游戏里的歌曲</p>
</header>
<main>
  <svg viewBox="0 0 336 120" role="img" aria-label="钢琴键盘">
    <rect x="0" y="0" width="336" height="120" rx="10" fill="#4a2a14"/>
    <g fill="#fffdf7" stroke="#4a2a14" stroke-width="2">
      <rect x="8" y="14" width="40" height="98"/><rect x="48" y="14" width="40" height="98"/>
      <rect x="88" y="14" width="40" height="98"/><rect x="128" y="14" width="40" height="98"/>
      <rect x="168" y="14" width="40" height="98"/><rect x="208" y="14" width="40" height="98"/>
      <rect x="248" y="14" width="40" height="98"/><rect x="288" y="14" width="40" height="98"/>
    </g>
    <rect x="130" y="16" width="36" height="94" fill="#8fd16a"/>
    <g fill="#2b1a0e">
      <rect x="36" y="14" width="24" height="60"/><rect x="76" y="14" width="24" height="60"/>
      <rect x="156" y="14" width="24" height="60"/><rect x="196" y="14" width="24" height="60"/>
      <rect x="236" y="14" width="24" height="60"/><rect x="316" y="14" width="12" height="60"/>
    </g>
  </svg>

  <section>
    <h2>智能钢琴（蓝牙）</h2>
    <ol>
      <li>打开钢琴的电源，确认钢琴上的蓝牙指示灯在闪烁。</li>
      <li>打开手机或平板的蓝牙（需要支持蓝牙 4.0 低功耗）。</li>
      <li>回到游戏首页，点“连接”按钮，游戏会自动找到钢琴并连接。</li>
      <li>连接成功后按钮会变亮；开始一首歌，钢琴上要弹的键会亮灯。</li>
    </ol>
    <p class="tip">连接不上？请让钢琴离设备近一些，关掉钢琴再打开，然后重新点“连接”。</p>
  </section>

  <section>
    <h2>电脑上：MIDI 键盘</h2>
    <ol>
      <li>用 USB 线把 MIDI 键盘接到电脑上，再启动游戏。</li>
      <li>游戏会自动找到接好的 MIDI 键盘，键盘上的键就和智能钢琴的键一样。</li>
      <li>键盘能接收 MIDI 时，要弹的键会在键盘上亮灯。</li>
    </ol>
    <p class="tip">黑键可以重玩，模式键回到首页，和智能钢琴一样。</p>
  </section>
</main>
</body>
</html>
)HTML";
    // Later calls skip the initialisation and return the same object.
    return page;
}

}  // namespace service
