#pragma once
// The program's help pages, served in-process from its own resources under the help site's
// scheme (HtmlDialog.h names the site and the pages' paths).

// Declares the site's scheme to the web engine and registers the two pages. The scheme counts only
// before the web engine starts: the program calls this before its QApplication exists.
void RegisterHelpPages();
