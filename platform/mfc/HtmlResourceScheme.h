#pragma once
// The program's own web pages, served to the browsers of its HTML dialogs in-process under a
// URL scheme of the program's choosing: the address scheme://any-host/path shows the page
// registered under path. Nothing leaves the process, and pages of other schemes cannot load
// these. User-interface thread only.
#include "platform/mfc/AfxTypes.h"

class QWebEngineProfile;

namespace mfc {

// Declares scheme (lower-case letters, digits, "+", "-", ".") to the web engine, which takes no
// scheme once it has started: call it before the first HTML dialog; a program calls it before
// its QApplication exists. Later calls with the same scheme change nothing.
void ServeHtmlPages(const char* scheme);

// Adds the page at path ("/folder/page.htm"); a later registration of path replaces it. The page
// is served as HTML whatever its path ends with.
void RegisterHtmlPage(const wchar_t* path, const wchar_t* html);

// [framework] Lets the browsers of profile load the pages.
void InstallHtmlPages(QWebEngineProfile& profile);

} // namespace mfc
