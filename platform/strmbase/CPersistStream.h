#pragma once
// IPersistStream for a filter: Load and Save go to ReadFromStream and WriteToStream, which
// read and write nothing unless the filter replaces them, and a dirty flag the filter sets.
// The object's IUnknown and GetClassID come from the class that derives from it (a filter
// answers GetClassID with CBaseFilter::GetClassID). [control thread]
#include "platform/com/Stream.h"

class CPersistStream : public IPersistStream {
public:
    CPersistStream(IUnknown* outer, HRESULT* hr);
    virtual ~CPersistStream();

    HRESULT IsDirty() override { return m_dirty ? S_OK : S_FALSE; }
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULONGLONG* size) override;

    virtual HRESULT WriteToStream(IStream*) { return S_OK; }
    virtual HRESULT ReadFromStream(IStream*) { return S_OK; }
    // The most WriteToStream writes.
    virtual int SizeMax() { return 0; }

    void SetDirty(BOOL dirty) { m_dirty = dirty != FALSE; }

private:
    bool m_dirty = false;
};
