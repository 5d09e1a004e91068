/*
 * Turns dialog units into pixels. A dialog's font is resolved through fontconfig, and its average
 * character width and line height become the base units. MulDiv then scales each coordinate by
 * those units with rounding.
 */
#include "platform/mfc/DialogUnits.h"

#include "platform/mfc/QtText.h"

#include <QFontMetrics>
#include <fontconfig/fontconfig.h>

#include <map>

namespace mfc {
namespace {

int MulDiv(int value, int numerator, int denominator)
{
    // The product is taken in 64 bits so that a large coordinate times its base unit does not
    // overflow int; 10 * 7 / 4 = 17.5 gives 18, and -17.5 gives -18.
    const long long product = static_cast<long long>(value) * numerator;
    // Rounded half away from zero.
    return static_cast<int>(product >= 0 ? (product + denominator / 2) / denominator
                                         : (product - denominator / 2) / denominator);
}

// The Windows dialog faces name no installed font: ask for a sans face by them.
QString FontconfigPattern(const QString& face)
{
    if (face.compare(QStringLiteral("MS Shell Dlg"), Qt::CaseInsensitive) == 0
        || face.compare(QStringLiteral("MS Shell Dlg 2"), Qt::CaseInsensitive) == 0
        || face.compare(QStringLiteral("Segoe UI"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("sans-serif");
    return face;
}

} // namespace

QString ResolveFontFamily(const QString& face)
{
    // Each face is matched once and kept for the life of the program, even when matching fails and
    // the face itself is kept.
    static std::map<QString, QString> cache;
    if (const auto found = cache.find(face); found != cache.end())
        return found->second;
    QString family = face;
    const QByteArray name = FontconfigPattern(face).toUtf8();
    // If fontconfig cannot parse or match the name, the face is returned unchanged.
    if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.constData()))) {
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* matched = nullptr;
            if (FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch)
                family = QString::fromUtf8(reinterpret_cast<const char*>(matched));
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    cache.emplace(face, family);
    return family;
}

DialogFont MakeDialogFont(const wchar_t* face, int pointSize)
{
    // No face means the default dialog face, and no positive size means 8 points.
    QFont font(ResolveFontFamily(ToQt(face != nullptr ? face : L"MS Shell Dlg")));
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    const QFontMetrics metrics(font);
    const int alphabet
        = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // An alphabet 312 pixels wide gives 312 / 26 = 12 and (12 + 1) / 2 = 6 as the horizontal base;
    // the vertical base is the font's line height.
    return {font, (alphabet / 26 + 1) / 2, metrics.height()};
}

QRect DialogUnitsToPixels(const DialogFont& font, int x, int y, int cx, int cy)
{
    // x and cx are scaled by baseX / 4, and y and cy by baseY / 8: with a baseY of 16, a y of 14
    // becomes 28 pixels.
    return QRect(MulDiv(x, font.baseX, 4), MulDiv(y, font.baseY, 8), MulDiv(cx, font.baseX, 4),
        MulDiv(cy, font.baseY, 8));
}

} // namespace mfc
