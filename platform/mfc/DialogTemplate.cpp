/*
 * Keeps the registered resources in maps keyed by identifier inside one static Resources object
 * and answers lookups from them, giving null when an identifier is absent.
 */
#include "platform/mfc/DialogTemplate.h"

#include <map>
#include <memory>

namespace mfc {
namespace {

struct Resources {
    // Templates and strings are kept as the caller's pointers, so their tables must stay alive
    // after registration.
    std::map<UINT, const DialogTemplate*> templates;
    std::map<UINT, const wchar_t*> strings;
    // Held by pointer: an icon handle is the address of its entry.
    std::map<UINT, std::unique_ptr<ImageResource>> images;
};

Resources& TheResources()
{
    static Resources resources;
    return resources;
}

} // namespace

void RegisterDialogTemplates(std::initializer_list<const DialogTemplate*> templates)
{
    for (const DialogTemplate* dialog : templates)
        TheResources().templates[dialog->id] = dialog;
}

void RegisterStrings(std::span<const StringResource> strings)
{
    for (const StringResource& string : strings)
        TheResources().strings[string.id] = string.text;
}

void RegisterImage(ImageResource image)
{
    auto& slot = TheResources().images[image.id];
    // A re-registered image is assigned into its existing entry, which keeps its address and so
    // every icon handle already given out.
    if (slot)
        *slot = std::move(image);
    else
        slot = std::make_unique<ImageResource>(std::move(image));
}

const DialogTemplate* FindDialogTemplate(UINT id)
{
    const auto found = TheResources().templates.find(id);
    return found == TheResources().templates.end() ? nullptr : found->second;
}

const wchar_t* FindString(UINT id)
{
    const auto found = TheResources().strings.find(id);
    return found == TheResources().strings.end() ? nullptr : found->second;
}

const ImageResource* FindImage(UINT id)
{
    const auto found = TheResources().images.find(id);
    return found == TheResources().images.end() ? nullptr : found->second.get();
}

int DefaultButtonId(const DialogTemplate& dialog)
{
    for (const ControlTemplate& control : dialog.controls) {
        if (control.kind == ControlKind::PushButton && (control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return control.id;
    }
    // Without a marked button, Enter goes to IDOK; when several are marked, the first in template
    // order wins.
    return IDOK;
}

} // namespace mfc
