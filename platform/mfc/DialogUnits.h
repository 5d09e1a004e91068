#pragma once
// [framework] The font of a dialog template and the dialog units it defines. A dialog unit is
// a quarter of the font's average character width horizontally and an eighth of its height
// vertically, so a template keeps its proportions at any font size. The template's face
// ("Segoe UI", "MS Shell Dlg") is resolved through fontconfig to an installed font of the same
// point size.
#include <QFont>
#include <QRect>

namespace mfc {

struct DialogFont {
    QFont font;
    int baseX; // average character width in pixels
    int baseY; // character height in pixels
};

// The installed family fontconfig chooses for face (a sans family for the Windows faces).
QString ResolveFontFamily(const QString& face);
DialogFont MakeDialogFont(const wchar_t* face, int pointSize);
// Rounded as the dialog manager does: x * baseX / 4, y * baseY / 8.
QRect DialogUnitsToPixels(const DialogFont& font, int x, int y, int cx, int cy);

} // namespace mfc
