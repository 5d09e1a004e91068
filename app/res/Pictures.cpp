/*
 * Paints the program's icon and three dialog bitmaps with QPainter, and registers each painter
 * with its resource id and pixel size. The drawing coordinates are fixed pixels, so each painter
 * fits only the size registered for it. DrawPower alone fills its background; the others paint
 * only their shapes onto the image they are given.
 */
#include "app/res/Pictures.h"

#include "app/res/Resource.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// Icon 140: a person in front of a green screen.
void DrawIcon(QImage& image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 170, 70));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    p.setBrush(QColor(245, 220, 190));
    p.drawEllipse(QRectF(11, 6, 10, 10));
    p.setBrush(QColor(40, 70, 140));
    // Angles are in sixteenths of a degree. The top half of the 20 by 22 ellipse, from y 17 down
    // to its centre row 28, forms the shoulders.
    p.drawChord(QRectF(6, 17, 20, 22), 0, 180 * 16);
}

// Bitmap 153: a white power symbol on black.
void DrawPower(QImage& image)
{
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // The arc's centre is (15, 16). Starting at 120° and spanning 300° leaves a 60° gap centred on
    // the top, where the line from y 4 down to 15 passes.
    p.drawArc(QRectF(6, 7, 18, 18), 120 * 16, 300 * 16);
    p.drawLine(QPointF(15, 4), QPointF(15, 15));
}

// Bitmap 157: a gear wheel.
void DrawGear(QImage& image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(20, 20);
    QPainterPath gear;
    constexpr int kTeeth = 8;
    // Sixteen points at steps of π/8 (22.5°) alternate between radius 18 (tips, even i) and 13.5
    // (roots), giving 8 teeth.
    for (int i = 0; i < kTeeth * 2; ++i) {
        const double angle = i * std::numbers::pi / kTeeth;
        const double radius = i % 2 == 0 ? 18.0 : 13.5;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            gear.moveTo(point);
        else
            gear.lineTo(point);
    }
    gear.closeSubpath();
    // QPainterPath fills odd-even by default, so this circle of radius 5.5 becomes a hole in the
    // wheel.
    gear.addEllipse(centre, 5.5, 5.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 100));
    p.drawPath(gear);
}

// Bitmap 158: a webcam drawn in black outline.
void DrawWebcam(QImage& image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2.5));
    p.setBrush(Qt::NoBrush);
    // The outer ring, lens and pupil all centre on (25, 20). The stand runs from the ring's bottom
    // at 4 + 32 = 36 to the base at y 42.
    p.drawEllipse(QRectF(9, 4, 32, 32));
    p.drawEllipse(QRectF(18, 13, 14, 14));
    p.drawEllipse(QRectF(23, 18, 4, 4));
    p.drawLine(QPointF(25, 36), QPointF(25, 42));
    p.drawRoundedRect(QRectF(12, 42, 26, 5), 2, 2);
}

} // namespace

void RegisterAppPictures()
{
    mfc::RegisterImage({IDR_MAINFRAME, 32, 32, DrawIcon});
    mfc::RegisterImage({IDB_POWER, 30, 30, DrawPower});
    mfc::RegisterImage({IDB_GEAR, 40, 40, DrawGear});
    mfc::RegisterImage({IDB_WEBCAM, 50, 50, DrawWebcam});
}
