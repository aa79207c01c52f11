#pragma once

// The program's icon: window class, notification area and Explorer.
#define IDI_APP_ICON 101
