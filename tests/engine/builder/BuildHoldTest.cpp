#include <QTimer>
#include <memory>

#include "engine/builder/BuildStation.h"
#include "engine/builder/Builder.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

using BuildHold = BuildStation;

// The window's list lets a program go while a build serves events (a delete, a restore);
// the build keeps working on its own record and ends it as usual.
TEST_F(BuildHold, aProgramRemovedDuringItsBuildStaysAliveUntilTheBuildEnds) {
  writeLibrary();
  addProgram("Drive", {scriptLine({"pick", "", "", "", "", "Hits"})});
  addProgram("Other", {});
  std::weak_ptr<FormatSegment> drive = Module1::FormatSet[0];
  bool aliveAfterRemoval = false;
  QTimer::singleShot(0, [&] {
    Module1::FormatSet.erase(Module1::FormatSet.begin());
    aliveAfterRemoval = !drive.expired();
  });
  ASSERT_TRUE(build(0));
  EXPECT_TRUE(aliveAfterRemoval);
  EXPECT_TRUE(drive.expired());  // let go once the build has ended
  EXPECT_EQ(Module1::FormatSet.size(), 1u);
  EXPECT_EQ(Module1::FormatSet[0]->name, "Other");
  EXPECT_TRUE(lastLine().startsWith("----------- Programming Segment Drive finished at "))
      << lastLine();
}
