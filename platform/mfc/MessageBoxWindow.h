#pragma once
// [framework] The window of a message box: sized to its text as Qt sizes it, but never
// narrower than its caption needs in a title bar, and placed over the middle of its owner, or
// of the screen while the owner is not on it (a box raised during start-up). User-interface
// thread only.
#include <QMessageBox>

namespace mfc {

class MessageBoxWindow : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    // The width a title bar needs for caption: the text in the title font, bold as most title
    // bars draw it, and room for the frame, the window's icon and its buttons.
    static int CaptionWidth(const QString& caption);

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace mfc
