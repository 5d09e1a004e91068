/*
 * Emulates run-time class records and message maps with static tables and templates. DECLARE_ and
 * IMPLEMENT_ macros give each class a static CRuntimeClass that points to its base's record.
 * BEGIN_MESSAGE_MAP and END_MESSAGE_MAP define a function that builds a static entry table and
 * links it to the base class's map function. Each ON_ macro emits one row whose thunk casts the
 * target back to the handler's class and unpacks wParam and lParam. CCmdTarget::DispatchToMap
 * walks these links.
 */
#pragma once
// Run-time classes and message maps. A message map is a static table per class, walked from
// the most derived class to its bases; the first entry that matches a message runs. Handlers
// are member functions with the signature of their message:
//
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialogEx)
//       ON_WM_HSCROLL()                              // void OnHScroll(UINT code, UINT pos, CScrollBar*)
//       ON_BN_CLICKED(1044, &CMyDlg::OnBnClickedAuto) // void OnBnClickedAuto()
//   END_MESSAGE_MAP()
#include "platform/mfc/AfxTypes.h"

class CObject;
class CCmdTarget;
class CWnd;
// A slider reports through its own window object, so a handler may cast it to CSliderCtrl.
using CScrollBar = CWnd;

struct CRuntimeClass {
    const char* m_lpszClassName;
    // Null only in CObject's record, which ends the walk in IsDerivedFrom.
    const CRuntimeClass* m_pBaseClass;
    CObject* (*m_pfnCreateObject)();

    // Null for a class without dynamic creation.
    CObject* CreateObject() const { return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* runtimeClass) const { return GetRuntimeClass()->IsDerivedFrom(runtimeClass); }
    static const CRuntimeClass classCObject;
};

// Token pasting: RUNTIME_CLASS(CWnd) is &CWnd::classCWnd.
#define RUNTIME_CLASS(name) (&name::class##name)
// It uses override, so the class must derive from CObject; it leaves the access level at public.
#define DECLARE_DYNAMIC(name)                                                                  \
public:                                                                                        \
    static const CRuntimeClass class##name;                                                    \
    const CRuntimeClass* GetRuntimeClass() const override;
#define DECLARE_DYNCREATE(name)                                                                \
    DECLARE_DYNAMIC(name)                                                                      \
    static CObject* CreateObject();
// The factory is null, so CreateObject on this record returns null.
#define IMPLEMENT_DYNAMIC(name, base)                                                          \
    const CRuntimeClass name::class##name{#name, RUNTIME_CLASS(base), nullptr};                \
    const CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }
// The class needs a default constructor, since the factory uses new name.
#define IMPLEMENT_DYNCREATE(name, base)                                                        \
    CObject* name::CreateObject() { return new name; }                                         \
    const CRuntimeClass name::class##name{#name, RUNTIME_CLASS(base), &name::CreateObject};    \
    const CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }

// One row of a message map: the message, for WM_COMMAND the notification code and the
// control id, and the thunk that calls the member function.
struct AFX_MSGMAP_ENTRY {
    UINT message;
    // 0 in rows for messages other than WM_COMMAND, where it is not compared.
    UINT code;
    // Stored as int but compared as its low 16 bits.
    int id;
    LRESULT (*handler)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);
};

struct AFX_MSGMAP {
    // Null only in CCmdTarget's map, where the walk ends.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Anything that receives messages through a message map.
class CCmdTarget : public CObject {
public:
    DECLARE_DYNAMIC(CCmdTarget)
    virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }
    // Runs the handler of the first matching entry; false when none matches.
    bool DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

protected:
    // Protected, so a derived class's map function can take &TheBaseClass::GetThisMessageMap.
    static const AFX_MSGMAP* GetThisMessageMap();
};

namespace mfc::detail {

template <class> struct MemberOf;
// Only non-const member functions without qualifiers match, so a const handler does not compile.
template <class C, class R, class... A> struct MemberOf<R (C::*)(A...)> {
    using type = C;
};
template <auto F> auto* Target(CCmdTarget* target)
{
    // An unchecked downcast. The thunk is reached only through the map of F's class, which is
    // returned only by objects of that class or one derived from it.
    return static_cast<typename MemberOf<decltype(F)>::type*>(target);
}

// Both parameters are ignored, and the message answers 0.
template <auto F> LRESULT Plain(CCmdTarget* t, WPARAM, LPARAM)
{
    (Target<F>(t)->*F)();
    return 0;
}
template <auto F> LRESULT SysCommand(CCmdTarget* t, WPARAM w, LPARAM l)
{
    (Target<F>(t)->*F)(static_cast<UINT>(w), l);
    return 0;
}
template <auto F> LRESULT Scroll(CCmdTarget* t, WPARAM w, LPARAM l)
{
    (Target<F>(t)->*F)(LOWORD(w), HIWORD(w), reinterpret_cast<CScrollBar*>(l));
    return 0;
}
template <auto F> LRESULT Timer(CCmdTarget* t, WPARAM w, LPARAM)
{
    (Target<F>(t)->*F)(static_cast<UINT_PTR>(w));
    return 0;
}
template <auto F> LRESULT QueryDragIcon(CCmdTarget* t, WPARAM, LPARAM)
{
    // The handler's pointer result becomes the message's answer.
    return reinterpret_cast<LRESULT>((Target<F>(t)->*F)());
}

} // namespace mfc::detail

// It leaves the access level at public.
#define DECLARE_MESSAGE_MAP()                                                                  \
protected:                                                                                     \
    static const AFX_MSGMAP* GetThisMessageMap();                                              \
                                                                                               \
public:                                                                                        \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens the map function and its entry array, which END_MESSAGE_MAP closes. ThisClass names the
// handler class for the ON_WM_ macros and goes unused in a map without them.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                 \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }          \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                            \
    {                                                                                          \
        using ThisClass [[maybe_unused]] = theClass;                                                          \
        using TheBaseClass = baseClass;                                                        \
        static const AFX_MSGMAP_ENTRY entries[] = {
// The terminator row, then the map that links to the base class's map function.
#define END_MESSAGE_MAP()                                                                      \
    {0, 0, 0, nullptr}                                                                         \
    }                                                                                          \
    ;                                                                                          \
    static const AFX_MSGMAP map{&TheBaseClass::GetThisMessageMap, entries};                    \
    return &map;                                                                               \
    }

// The code is 0 and must equal the high word of wParam, so this matches only notifications whose
// code is 0.
#define ON_COMMAND(id, memberFxn) {WM_COMMAND, 0, static_cast<int>(id), &::mfc::detail::Plain<memberFxn>},
#define ON_BN_CLICKED(id, memberFxn) {WM_COMMAND, BN_CLICKED, (id), &::mfc::detail::Plain<memberFxn>},
#define ON_CBN_SELCHANGE(id, memberFxn) {WM_COMMAND, CBN_SELCHANGE, (id), &::mfc::detail::Plain<memberFxn>},
#define ON_EN_CHANGE(id, memberFxn) {WM_COMMAND, EN_CHANGE, (id), &::mfc::detail::Plain<memberFxn>},
// The ON_WM_ macros fix the handler's name: ON_WM_PAINT needs OnPaint in ThisClass.
#define ON_WM_SYSCOMMAND() {WM_SYSCOMMAND, 0, 0, &::mfc::detail::SysCommand<&ThisClass::OnSysCommand>},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, &::mfc::detail::Plain<&ThisClass::OnPaint>},
#define ON_WM_QUERYDRAGICON() {WM_QUERYDRAGICON, 0, 0, &::mfc::detail::QueryDragIcon<&ThisClass::OnQueryDragIcon>},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, &::mfc::detail::Plain<&ThisClass::OnClose>},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, &::mfc::detail::Plain<&ThisClass::OnDestroy>},
#define ON_WM_HSCROLL() {WM_HSCROLL, 0, 0, &::mfc::detail::Scroll<&ThisClass::OnHScroll>},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, &::mfc::detail::Timer<&ThisClass::OnTimer>},
