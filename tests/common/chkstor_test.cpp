/*
 * Tests chkstor, which compares the real and integer work-area needs with what is available,
 * reports each area to the listing and sets ierr to 0 or -1. Each call's report is captured from
 * the listing and cleared before the next call.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/units.hpp"
#include "common/workarea.hpp"

namespace tamos {
namespace {

TEST(Chkstor, ReportsBothAreasAndFailsOneWordOver) {
  listing().capture();
  std::int32_t ierr = 99;
  // A need exactly equal to what is available passes: both areas get their sufficient-storage
  // block and ierr goes from 99 to 0.
  chkstor(1000, 500, 1000, 500, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(listing().captured(), "\n     ** sufficient storage in  a()\n"
                                  "           required =       1000  available =       1000\n\n"
                                  "\n     ** sufficient storage in ia()\n"
                                  "           required =        500  available =        500\n\n");
  listing().clearCaptured();
  // One integer word over the 500 available is enough for ierr -1 and the error 01 line for ia().
  chkstor(1000, 501, 1000, 500, ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_NE(listing().captured().find("     ** error 01 ** insufficient storage in ia()\n"
                                      "           required =        501  available =        500\n"),
            std::string::npos);
  // A need beyond the ten columns of its field (a node id near 2^31 sizes a table by it) is
  // written in full: 3 x 2^32.
  listing().clearCaptured();
  chkstor(1000, std::int64_t{3} << 32, 1000, 45000000, ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_NE(
      listing().captured().find("           required = 12884901888  available =   45000000\n"),
      std::string::npos)
      << listing().captured();
  listing().clearCaptured();
  // ierr comes back as 0 from the -1 before it, and these needs, one zero and one negative, write
  // nothing.
  chkstor(0, -4, 10, 10, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(listing().captured(), "");
  listing().close();
}

} // namespace
} // namespace tamos
