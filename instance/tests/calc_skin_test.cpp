// What an instance reads of its KML skin.
#include <gtest/gtest.h>

#include <string>

#include "instance/calc_skin.h"
#include "instance/testsupport/counting_family.h"
#include "skins/kml_skin.h"

namespace {

kml_skin_t* skin_from(const std::string& text) { return kml_load_memory(text.data(), text.size()); }

TEST(CalcSkin, ModelPaperButtonAndDefinitionMatch) {
  counting_family_scope_t scope;
  test_definition_t def(counting_definition("woodstock", "woodstock", "21", 200000, 4));
  calc_t* calc = counting_calc_open(def);
  ASSERT_NE(calc, nullptr);
  EXPECT_STREQ(calc_skin_model(calc), "21");  // without a skin, the definition's model
  EXPECT_FALSE(calc_skin_has_paper_button(calc));
  EXPECT_TRUE(calc_skin_suits(calc, calc->sim));

  calc->skin = skin_from("global model \"25c\" end paperbutton offset 1 1 size 5 5 end");
  ASSERT_NE(calc->skin, nullptr);
  EXPECT_STREQ(calc_skin_model(calc), "25c");
  EXPECT_TRUE(calc_skin_has_paper_button(calc));
  EXPECT_FALSE(calc_skin_suits(calc, calc->sim));  // a 25C skin needs a 25C definition

  calc_skin_free(calc);
  EXPECT_EQ(calc->skin, nullptr);
  calc->skin = skin_from("global model \"21\" end");
  EXPECT_TRUE(calc_skin_suits(calc, calc->sim));
  calc_free(calc);  // frees the skin with the instance
}

}  // namespace
