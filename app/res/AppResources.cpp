/*
 * Registers the program's dialog templates, strings and pictures once; later calls of
 * RegisterAppResources do nothing.
 */
#include "app/HelpAndAboutResources.h"
#include "app/res/Dialog102.h"
#include "app/res/Dialog130.h"
#include "app/res/Dialog132.h"
#include "app/res/Dialog134.h"
#include "app/res/Pictures.h"
#include "app/res/Resource.h"

namespace {

const mfc::StringResource kStrings[] = {
    {IDS_ABOUTBOX, L"&About PellixDemo..."},
};

} // namespace

void RegisterAppResources()
{
    // The lambda runs as the static's initializer, which C++ runs once only, even when first calls
    // race.
    static const bool registered = [] {
        mfc::RegisterDialogTemplates({&kDialog102, &kDialog130, &kDialog132, &kDialog134});
        mfc::RegisterStrings(kStrings);
        RegisterAppPictures();
        RegisterHelpAndAboutResources();
        return true;
    }();
    (void)registered;
}
