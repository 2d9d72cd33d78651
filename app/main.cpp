#include "app/Ctz4870App.h"

using namespace tz4870;

int main(int argc, char** argv) {
    Ctz4870App app(argc, argv);
    return app.InitInstance();
}
