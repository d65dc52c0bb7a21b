#include "status_page/status_server.h"
