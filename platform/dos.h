// All system services of the platform layer but the keyboard and the screen.
#pragma once

#include "platform/exec.h"
#include "platform/files.h"
#include "platform/find.h"
#include "platform/modules.h"
#include "platform/paths.h"
#include "platform/result_codes.h"
#include "platform/system.h"
#include "platform/text.h"
