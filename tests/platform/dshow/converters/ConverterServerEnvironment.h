#pragma once
// A temporary state directory with the graph server and the converter server registered.
#include "tests/support/ServerEnvironment.h"

class ConverterServerEnvironment : public testsupport::ServerEnvironment {
protected:
    ConverterServerEnvironment()
        : ServerEnvironment({TW_GRAPH_SERVER, TW_CONVERTER_SERVER})
    {
    }
};
