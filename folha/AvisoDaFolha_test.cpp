#include "folha/AvisoDaFolha.h"

#include <gtest/gtest.h>

namespace {

TEST(Aviso, ALongValueIsShortenedWithAnEllipsisNeverInsideACharacter) {
    EXPECT_EQ(Encurtado("Mesa {atendimento}", 40), "Mesa {atendimento}");
    EXPECT_EQ(Encurtado("Cardápio 日本 e mais", 12), "Cardápio 日本…");
    // Not between the two halves of a character beyond the basic plane.
    EXPECT_EQ(Encurtado("ab😀cd", 4), "ab…");
    EXPECT_EQ(Encurtado("ab😀cd", 5), "ab😀…");
}

} // namespace
