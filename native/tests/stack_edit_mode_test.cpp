// The Stack and Registers window's Edit Mode in the settings store: on only
// for the number value 1.
#include <gtest/gtest.h>

#include "instance/testsupport/fake_settings_store.h"
#include "native/stack_edit_mode.h"

namespace {

TEST(StackEditMode, OnlyTheNumberOneMeansOn) {
  fake_store_t store;
  store_scope_t scope(&store.table);
  EXPECT_FALSE(stack_edit_mode_load());  // absent
  const char* key = "Software\\VantrelPlus|StackEditMode";
  store.dwords[key] = 2;
  EXPECT_FALSE(stack_edit_mode_load());
  store.dwords.erase(key);
  store.values[key] = "1";  // a text value is not the number
  EXPECT_FALSE(stack_edit_mode_load());
  ASSERT_TRUE(stack_edit_mode_save(true));
  EXPECT_EQ(store.dwords[key], 1u);
  EXPECT_TRUE(stack_edit_mode_load());
  ASSERT_TRUE(stack_edit_mode_save(false));
  EXPECT_EQ(store.dwords[key], 0u);
  EXPECT_FALSE(stack_edit_mode_load());
}

TEST(StackEditMode, WithoutAStoreItIsOff) {
  store_scope_t scope(nullptr);
  EXPECT_FALSE(stack_edit_mode_load());
  EXPECT_FALSE(stack_edit_mode_save(true));
}

}  // namespace
