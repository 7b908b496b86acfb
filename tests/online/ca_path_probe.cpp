// Lists a folder of the online library with the client's settings from the environment, for a test
// that runs it where the machine's roots differ: exit 0 when the listing arrived, 1 when not.
#include <nlohmann/json.hpp>

#include "online/online_api.h"

int main(int argc, char** argv) {
    OnlineAPI api;
    api.loginAsGuest();
    return api.lutBrowse(argc > 1 ? argv[1] : "").is_array() ? 0 : 1;
}
