/*
 * Checks which page transitions reach the Android host: transWithUrl does, even with an empty URL,
 * while the other calls leave no entry in the recorded host calls.
 */
#include "web/QVPageTransControlImplAndroid.h"

#include <gtest/gtest.h>

#include "AndroidTestJvm.h"
#include "web/QVPageTransControl.h"

namespace {

TEST(QVPageTransControlAndroid, TransWithUrlCallsTheHostAlsoWithAnEmptyUrlAndTheReservedPagesDoNot) {
    if (webtest::androidTestEnv() == nullptr) GTEST_SKIP() << "no JVM could be created";
    // Drops what was recorded earlier, so the comparison at the end covers only this test's calls.
    webtest::takeHostCalls();
    QVPageTransControl* control = QVPageTransControl::sharedInstance();
    control->transWithUrl("http://site.test/device/piano");
    control->transWithUrl("");
    control->transToThirdLink("http://site.test/third");
    control->transToQVHomePage();
    control->transToQVMusicPage();
    control->transToQVCoinPurchasePage();
    control->transToQVPersonalCenter(2);
    EXPECT_EQ(control->transToQVLoginPage(), 0);
    EXPECT_EQ(webtest::takeHostCalls(), "transWith|http://site.test/device/piano\ntransWith|");
}

}  // namespace
