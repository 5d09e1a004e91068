// The converter server registers one filter per kernel, findable by intelligent connect, and
// takes them all away again.
#include "platform/com/ServerRegistration.h"
#include "platform/convert/FormatConverters.h"
#include "platform/dshow/converters/ConverterClasses.h"
#include "platform/dshow/graph/FilterRegistry.h"
#include "tests/platform/dshow/converters/ConverterServerEnvironment.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

using platform::FilterRegistry;
using platform::RegisteredFilter;
using platform::RegisteredPinType;

namespace {

using ConverterRegistration = ConverterServerEnvironment;

// Linear search of the listed filters by CLSID. The result points into the vector, so it is valid
// only while that vector lives; it is nullptr when nothing matches.
const RegisteredFilter* Find(const std::vector<RegisteredFilter>& filters, REFCLSID clsid)
{
    auto found
        = std::find_if(filters.begin(), filters.end(), [&](const auto& f) { return f.clsid == clsid; });
    return found == filters.end() ? nullptr : &*found;
}

} // namespace

TEST_F(ConverterRegistration, EveryKernelHasAFilterFromItsFormatToRgb24AtNormalMerit)
{
    const std::vector<RegisteredFilter> filters = FilterRegistry::List(CLSID_LegacyAmFilterCategory);
    for (const platform::FormatConverter& kernel : platform::FormatConverters()) {
        SCOPED_TRACE(kernel.name);
        // Each kernel's row in the class table is found by comparing the row's format string to
        // the kernel name. A kernel without a row fails the assertion below, which ends this test.
        auto row
            = std::find_if(std::begin(platform::kConverterClasses), std::end(platform::kConverterClasses),
                [&](const auto& c) { return std::string(c.format) == kernel.name; });
        ASSERT_NE(row, std::end(platform::kConverterClasses));
        const RegisteredFilter* filter = Find(filters, row->clsid);
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->friendlyName, row->name);
        EXPECT_EQ(filter->data.merit, MERIT_NORMAL);
        const RegisteredPinType in[] = {{MEDIATYPE_Video, row->inputSubtype}};
        const RegisteredPinType out[] = {{MEDIATYPE_Video, MEDIASUBTYPE_RGB24}};
        // The input side must take the kernel's own subtype and the output side must give RGB24.
        // The third check makes sure no input pin accepts RGB24 itself.
        EXPECT_TRUE(filter->data.HasMatchingPin(false, in, true, false));
        EXPECT_TRUE(filter->data.HasMatchingPin(true, out, true, false));
        EXPECT_FALSE(filter->data.HasMatchingPin(false, out, true, false));
    }
}

TEST_F(ConverterRegistration, UnregisteringRemovesEveryFilterAndClass)
{
    // The fixture registered the converter server, and this call with true takes it away again. A
    // listing made afterwards should find none of the converter classes.
    ASSERT_EQ(platform::RegisterServerLibrary(TW_CONVERTER_SERVER, true), S_OK);
    const std::vector<RegisteredFilter> filters = FilterRegistry::List(CLSID_LegacyAmFilterCategory);
    for (const platform::ConverterClass& row : platform::kConverterClasses) {
        EXPECT_EQ(Find(filters, row.clsid), nullptr);
        ComPtr<IBaseFilter> filter;
        // REGDB_E_CLASSNOTREG shows the COM class registration is gone as well, not only the
        // filter's entry in the category.
        EXPECT_EQ(CoCreateInstance(row.clsid, filter), REGDB_E_CLASSNOTREG);
    }
}
