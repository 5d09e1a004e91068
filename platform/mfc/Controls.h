#pragma once
// The control objects. Each is bound to a control of a dialog (DDX_Control or GetDlgItem) and
// acts on its Qt widget; an unbound object, or one whose dialog has ended, does nothing and
// gives the "no item" answer (CB_ERR, 0, an empty text). User-interface thread only.
#include "platform/mfc/CWnd.h"

// Push buttons, check boxes, radio buttons and group boxes.
class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    // BST_CHECKED or BST_UNCHECKED; a push button is never checked.
    int GetCheck() const;
    // Sets the state without a notification.
    void SetCheck(int check);
};

// A drop-down list, not sorted: items stay where they are added.
class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    // Index of the new item at the end.
    int AddString(LPCTSTR text);
    // Inserts before index (-1: at the end); the new item's index.
    int InsertString(int index, LPCTSTR text);
    // The number of items left, CB_ERR for a bad index.
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    // The selected item, CB_ERR when none is.
    int GetCurSel() const;
    // Selects index without a notification; -1 or an index past the end clears the selection
    // and gives CB_ERR.
    int SetCurSel(int index);
    // The item's text; empty (and CB_ERR from the length) for a bad index.
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    // The first item after start whose whole text equals text, letter case ignored; the
    // search wraps to the first item and stops at start. start -1 searches from the first.
    int FindStringExact(int start, LPCTSTR text) const;
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
};

// A single-line edit.
class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    void SetSel(int start, int end);
    void LimitText(int maximum);
};

// A static text or picture.
class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    HICON SetIcon(HICON icon);
};

// A horizontal slider. The range is 0 to 100 until set; a page is a fifth of the range and a
// line 1 unless set. Positions outside the range are clamped.
class CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    void SetRangeMin(int minimum, BOOL redraw = FALSE);
    void SetRangeMax(int maximum, BOOL redraw = FALSE);
    int GetRangeMin() const;
    int GetRangeMax() const;
    // The thumb's position, also while it is dragged.
    int GetPos() const;
    void SetPos(int position);
    // Ticks every frequency units, for a slider with automatic ticks.
    void SetTicFreq(int frequency);
    int SetPageSize(int size);
    int GetPageSize() const;
    int SetLineSize(int size);
    int GetLineSize() const;
};
