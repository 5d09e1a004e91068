#pragma once
// Painting a window from its WM_PAINT handler: a paint context draws on the window while the
// framework paints it; made outside of that it draws nothing.
#include "platform/mfc/CWnd.h"

#include <memory>

class QPainter;

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC GetSafeHdc() const { return reinterpret_cast<HDC>(const_cast<CDC*>(this)); }
    // Draws the icon at its size with its top-left corner at (x, y).
    BOOL DrawIcon(int x, int y, HICON icon);

protected:
    std::unique_ptr<QPainter> m_painter;
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;
};
