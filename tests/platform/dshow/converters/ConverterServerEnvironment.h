#pragma once
// A temporary state directory with the graph server and the converter server registered.
#include "tests/platform/dshow/GraphServerEnvironment.h"

class ConverterServerEnvironment : public GraphServerEnvironment {
protected:
    void SetUp() override
    {
        GraphServerEnvironment::SetUp();
        ASSERT_EQ(platform::RegisterServerLibrary(TW_CONVERTER_SERVER, false), S_OK);
    }
};
