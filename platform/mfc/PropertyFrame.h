#pragma once
// The property frame: a modal dialog that shows property pages, one tab each, over the objects
// they edit, with OK (apply the dirty pages, close), Cancel (close) and Apply (apply the dirty
// pages; enabled once a page reports itself dirty). User-interface thread only.
#include "platform/com/Unknown.h"

// Shows the pages (created in process by class identifier) over objects; the frame is captioned
// "<caption> Properties" and placed at (x, y) of owner's client area (of the screen without an
// owner). A page that cannot be created or refuses the objects is left out; when no page is
// left nothing is shown and the first failure is given. S_OK once the frame has closed.
HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount,
    IUnknown** objects, ULONG pageCount, const CLSID* pages);

// The pages object names through ISpecifyPropertyPages, shown over it alone; E_NOINTERFACE
// for an object that names none.
HRESULT ShowPropertyPages(HWND owner, LPCOLESTR caption, IUnknown* object);
