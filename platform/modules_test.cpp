/*
 * Loads a real module, calls a procedure from it and checks the codes for a missing procedure and
 * module.
 */
#include "platform/modules.h"

#include <gtest/gtest.h>

#include "platform/result_codes.h"

TEST(Modules, LoadsFromBesideTheProgramAndFindsProcedures) {
  ModuleHandle module = nullptr;
  ASSERT_EQ(DosLoadModule("ZELTESTMOD", &module), 0);
  void* proc = nullptr;
  ASSERT_EQ(DosGetProcAddr(module, "ZELTESTPROC", &proc), 0);
  // The cast must match the procedure's real signature, as dlsym carries no type.
  auto fn = reinterpret_cast<uint16_t (*)(uint16_t)>(proc);
  EXPECT_EQ(fn(41), 42);
  EXPECT_EQ(DosGetProcAddr(module, "NOSUCHPROC", &proc), rc::kProcNotFound);
  EXPECT_EQ(DosFreeModule(module), 0);
}

TEST(Modules, MissingModule) {
  ModuleHandle module = nullptr;
  EXPECT_EQ(DosLoadModule("ZELNOSUCHMODULE", &module), rc::kFileNotFound);
}
