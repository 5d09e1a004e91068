/*
 * Builds the program's two help pages as HTML text and registers them with the in-process page
 * server. Every page is the shared head with its Close button, then the page's own body, then the
 * closing tags, with the title put into the head's placeholder. RegisterHelpPages first declares
 * the scheme taken from kHelpSite, then registers the index page and the white-paper page at their
 * paths. The bodies link to each other by the names WhitePaperAutoSetup.aspx and IndexPC.htm, so
 * those links reach the pages only if the registered paths carry those names.
 */
#include "app/res/HelpPages.h"

#include "app/HtmlDialog.h"
#include "platform/com/Text.h"
#include "platform/mfc/HtmlResourceScheme.h"

#include <string>
#include <string_view>

namespace {

// One look for both pages; the close button ends the help dialog.
constexpr const wchar_t* kPageStart = LR"html(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>%TITLE%</title>
<style>
body { font-family: sans-serif; font-size: 10pt; margin: 16px 20px; color: #222; background: #fff; }
h1 { font-size: 15pt; margin-top: 0; }
h2 { font-size: 12pt; margin: 20px 0 6px; border-bottom: 1px solid #ccc; }
dt { font-weight: bold; margin-top: 6px; }
dd { margin-left: 18px; }
code, pre { background: #f2f2f2; }
pre { padding: 6px; white-space: pre-wrap; }
#ButtonCancel { float: right; padding: 4px 18px; }
</style></head>
<body>
<button id="ButtonCancel" type="button">Close</button>
)html";

// Closes the body and html elements that kPageStart opens.
constexpr const wchar_t* kPageEnd = L"</body></html>\n";

// The index page. It names the controls by the captions they carry in the dialog templates, so a
// caption changed there must be changed here too. It also states the settings and background file
// locations and the loopback device's format, which must match what the program does.
constexpr const wchar_t* kIndexBody = LR"html(<h1>Tarnwick Webcam Help</h1>
<p>Tarnwick Webcam is a virtual webcam. It takes the picture of your webcam, replaces the green
screen behind you with a picture of your choice, can lay a text message over the bottom of the
picture, and offers the result as a new camera called <b>Virtual Camera</b> that video
conferencing programs and browsers can use like any other camera.</p>
<p>Every change you make is used at once and saved at once, separately for each webcam.</p>

<h2>Getting started</h2>
<ol>
<li>Sit in front of a green screen that is lit evenly, without strong shadows.</li>
<li>If the preview window is not open, click <b>Open Preview Window</b>.</li>
<li>Choose your webcam under <b>Select Video Device</b> and the picture size under
<b>Output Format</b>.</li>
<li>Click <b>Webcam and Green Screen Settings</b>, tick <b>Use Green Screen Effects</b> and
adjust the picture (or run the <a href="WhitePaperAutoSetup.aspx">white paper setup</a>).</li>
<li>Click <b>Background Settings</b> to choose the picture that appears behind you.</li>
<li>In your conferencing program, choose the camera <b>Virtual Camera</b>.</li>
</ol>

<h2>The main window</h2>
<dl>
<dt>Select Video Device</dt>
<dd>The webcam whose picture is used. Changing it restarts the virtual camera. A webcam used for
the first time starts with the settings of the webcam used before; from then on it keeps its
own.</dd>
<dt>Output Format</dt>
<dd>The size of the picture offered as Virtual Camera. The webcam is switched to the size it
offers nearest to it.</dd>
<dt>Mirror Webcam</dt>
<dd>Mirrors the picture that other programs receive, left to right.</dd>
<dt>Open Preview Window / Close Preview Window</dt>
<dd>The preview window shows exactly what other programs receive from Virtual Camera. Opening or
closing it restarts the virtual camera.</dd>
<dt>Webcam and Green Screen Settings, Background Settings, Message Settings</dt>
<dd>Open the three settings windows described below. The virtual camera keeps running while
they are open, so you see every change in the preview at once.</dd>
<dt>Help, How to run White Paper Setup</dt>
<dd>Show this page and the page on the white paper setup.</dd>
<dt>Stop the Virtual Camera and Exit</dt>
<dd>Stops the virtual camera and ends the program; so does closing the window. Your settings
are already saved.</dd>
</dl>
<p>If the program says it could not open the webcam, or that the webcam reports no sizes, choose
another webcam (or close the program that is using it and choose it again): the settings and
preview buttons do nothing until a webcam has been opened.</p>

<h2>Webcam and Green Screen Settings</h2>
<p>The upper part sets up the camera, the lower part the green screen. <b>Done</b> closes the
window; nothing needs to be confirmed.</p>
<dl>
<dt>Exposure, Brightness, Contrast, Saturation, Sharpness, Zoom, White Balance (Hue)</dt>
<dd>The webcam's own controls, from 0 to 100 per cent of what the webcam offers. Controls your
webcam does not have change nothing.</dd>
<dt>Auto Exposure, Auto White Balance</dt>
<dd>Let the webcam set exposure or white balance itself; the matching slider then has no
effect.</dd>
<dt>Set Defaults</dt>
<dd>Puts the camera controls back to the webcam's own default values.</dd>
<dt>Run White Paper Auto Setup</dt>
<dd>Finds good exposure, brightness, contrast and white balance automatically; see
<a href="WhitePaperAutoSetup.aspx">How to run White Paper Setup</a>.</dd>
<dt>Use Green Screen Effects</dt>
<dd>Switches the replacement of the green screen on or off.</dd>
<dt>Select Green Screen</dt>
<dd>How far a colour may differ from the green of your screen and still be replaced. Raise it
until the whole screen is replaced; lower it if parts of you disappear.</dd>
<dt>Restore Black</dt>
<dd>Keeps dark colours (shadows, dark hair, dark clothes) from being taken for the screen.
Raise it if dark parts of you show the background.</dd>
<dt>Remove Green Tint</dt>
<dd>Removes the green light that the screen throws onto your edges and hair.</dd>
<dt>Clip Left, Clip Right</dt>
<dd>Cut away the sides of the picture, for when the green screen does not reach the edges: the
part outside the cut always shows the background. Clip Left cuts from the left edge (at the far
left nothing is cut), Clip Right from the right edge (at the far right nothing is cut); each can
cut up to half the picture.</dd>
<dt>Show Selected Areas</dt>
<dd>Shows how every part of the picture is treated: green where the background replaces the
screen, blue where you are kept, red where the two are mixed at your edges. Switch it off again
when you are done.</dd>
<dt>DeNoise Video</dt>
<dd>Smooths the webcam's noise from one picture to the next, so the edges flicker less.</dd>
</dl>

<h2>Background Settings</h2>
<dl>
<dt>Load Background</dt>
<dd>Choose a JPEG picture to appear behind you. Its size and position are set back to the
middle.</dd>
<dt>Smaller / Larger, Left / Right, Down / Up</dt>
<dd>Zoom the picture and move it; the middle of each slider is the picture as it is.</dd>
<dt>Scroll Background</dt>
<dd>Lets a picture wider than the video scroll slowly from side to side behind you.</dd>
<dt>Show Only Background</dt>
<dd>Shows the background alone, without you.</dd>
</dl>
<p>If a picture cannot be read, the program says so and shows its default background
instead.</p>

<h2>Message Settings</h2>
<dl>
<dt>Message</dt>
<dd>Type your text and click <b>Change Text</b> (or <b>Done</b>) to use it. A text that fits is
centred; a longer one scrolls. Leave out semicolons: the text is kept only up to the first
one.</dd>
<dt>Show Message</dt>
<dd>Shows the text in a band at the bottom of the picture.</dd>
<dt>Blue Background, Red Background, Black Background</dt>
<dd>The colour of the band; the text is white.</dd>
<dt>Mirror Message</dt>
<dd>Mirrors the text of the band. When <b>Mirror Webcam</b> is on, tick it too, so the text
reads the right way round in the other program.</dd>
</dl>

<h2>Virtual Camera in other programs</h2>
<p>Programs built on the same camera kit find <b>Virtual Camera</b> among their cameras directly.
Browsers and conferencing programs such as Zoom look only at the system's video devices; for
them the program also feeds a <b>v4l2loopback</b> device labelled "Virtual Camera" when one is
loaded. The program never loads it itself; load it once from a terminal:</p>
<pre>sudo apt-get install v4l2loopback-dkms
sudo modprobe v4l2loopback video_nr=10 card_label="Virtual Camera" exclusive_caps=1</pre>
<p>Then start Tarnwick Webcam and choose <b>Virtual Camera</b> in the other program's camera
settings. The device delivers YUYV pictures at the output size, 25 frames a second, and a still
picture while the virtual camera is stopped. If another program holds the device in another
format, Tarnwick Webcam says so once and goes on without it.</p>

<h2>Your files</h2>
<p>Settings are kept in <code>Documents/Tarnwick/TarnwickXML</code>, one file per webcam plus
<code>WebcamDefaultSettings.txt</code>, which names the webcam used last. The default background
is <code>Documents/Tarnwick/StartupFilesWebcam/defaultBackground.jpg</code>.</p>
)html";

// The white-paper page. It quotes the finish message with the spelling the program shows ("Finshed
// Auto Setup") and links back to the index page by name.
constexpr const wchar_t* kWhitePaperBody = LR"html(<h1>How to run White Paper Setup</h1>
<p>The white paper setup finds good values for exposure, brightness, contrast and white balance
by itself. It measures the picture while you hold a sheet of plain white paper in front of the
webcam, so the camera is set for the light in your room.</p>

<h2>Before you start</h2>
<ul>
<li>Light the room as it will be during your calls: switch on the lamps you use and close
curtains against changing daylight. Avoid light shining straight into the webcam.</li>
<li>Light the green screen evenly, and yourself from the front.</li>
<li>Have a clean sheet of white paper (A4 or Letter) at hand.</li>
</ul>

<h2>Running it</h2>
<ol>
<li>In the main window click <b>Webcam and Green Screen Settings</b>.</li>
<li>If you want the setup to choose the exposure, untick <b>Auto Exposure</b>; if you want it to
choose the white balance, untick <b>Auto White Balance</b>. Ticked settings are left to the
webcam.</li>
<li>Hold the paper flat in front of the webcam, about 30 cm away, so that it fills most of the
picture. Keep it still.</li>
<li>Click <b>Run White Paper Auto Setup</b>. The green screen effect and the message are switched
off while it runs, and the picture changes step by step.</li>
<li>Keep holding the paper until the message "Finshed Auto Setup" appears. This takes from about
half a minute to three minutes; the program takes no clicks meanwhile.</li>
<li>Click <b>OK</b>. The new values are shown on the sliders, used at once and saved.</li>
</ol>

<h2>Afterwards</h2>
<ul>
<li>Check the preview. If the picture is too dark or too bright, move <b>Exposure</b> or
<b>Brightness</b> a little; if it looks too blue or too yellow, move
<b>White Balance (Hue)</b>.</li>
<li>Adjust <b>Select Green Screen</b> until the whole screen is replaced, then
<b>Restore Black</b> and <b>Remove Green Tint</b> for clean edges. <b>Show Selected Areas</b>
shows what is replaced.</li>
<li>Run the setup again whenever the light in the room changes. <b>Set Defaults</b> puts the
camera back to its own default values.</li>
</ul>
<p><a href="IndexPC.htm">Back to the help</a></p>
)html";

// Builds a whole page. For example, Page(L"X", body) yields the head with <title>X</title>, then
// body, then kPageEnd.
std::wstring Page(const wchar_t* title, const wchar_t* body)
{
    // Copied so the shared head stays unchanged for the next page.
    std::wstring page = kPageStart;
    // Seven is the length of "%TITLE%", and only its first occurrence is replaced. kPageStart has
    // one, inside <title>. If the placeholder were removed, find would return npos and replace
    // would throw std::out_of_range. The title is inserted as-is, so it must be plain text without
    // markup characters.
    page.replace(page.find(L"%TITLE%"), 7, title);
    // Order matters: head, body, closing tags.
    return page + body + kPageEnd;
}

} // namespace

// Must run before the web engine starts, because the scheme counts only then. The pages themselves
// are registered in the same call, after the scheme.
void RegisterHelpPages()
{
    // A view, so the substring below allocates nothing before the UTF-8 conversion.
    const std::wstring_view site = kHelpSite;
    // The scheme is the part of kHelpSite before its first colon; a site written as name:rest
    // gives name. Without a colon, find returns npos and substr keeps the whole string. The
    // temporary UTF-8 string lives until the call returns, so its c_str pointer is valid
    // throughout.
    mfc::ServeHtmlPages(platform::ToUtf8(site.substr(0, site.find(L':'))).c_str());
    // The page string is a temporary that lasts until this call returns.
    mfc::RegisterHtmlPage(kHelpIndexPath, Page(L"Tarnwick Webcam Help", kIndexBody).c_str());
    mfc::RegisterHtmlPage(
        kWhitePaperSetupHelpPath, Page(L"How to run White Paper Setup", kWhitePaperBody).c_str());
}
