/*
 * Exercises the registry and the definition list with small services whose constructors append
 * their names to the shared list in Made(), so tests can see what was made and in which order. The
 * fixture clears that list and the log records before each test. Failures end the process, so the
 * death tests run the failing call in a child process and match its exit code and report against a
 * pattern.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/service/service.h"
#include "engine/service/service_definition.h"
#include "engine/util/dbg/errors.h"
#include "orvane/log_capture.h"

namespace quillora {
namespace {

// Creation order of every test service, in the order constructors ran.
std::vector<std::string>& Made() {
  // One list shared by the whole process, so names stay in it until SetUp clears them.
  static std::vector<std::string> made;
  return made;
}

struct C {
  virtual ~C() = default;
  C() { Made().push_back("C"); }
};
// The dependency is kept as a member so that a test can compare it with the registered object.
struct B {
  explicit B(std::shared_ptr<C> c) : c(std::move(c)) { Made().push_back("B"); }
  virtual ~B() = default;
  std::shared_ptr<C> c;
};
struct A {
  A(std::shared_ptr<B> b, std::shared_ptr<C> c) : b(std::move(b)), c(std::move(c)) {
    Made().push_back("A");
  }
  virtual ~A() = default;
  std::shared_ptr<B> b;
  std::shared_ptr<C> c;
};
// Deriving from C lets this be provided as C. Together with B, which needs C, it forms a cycle,
// and the two B parameters make it declare the same dependency twice.
struct CNeedsB : C {
  CNeedsB(std::shared_ptr<B>, std::shared_ptr<B>) {}
};
struct Lone {
  Lone() { Made().push_back("Lone"); }
};

// An implementation whose interface part does not start the object.
struct Padding {
  virtual ~Padding() = default;
  // Gives the first base some size of its own, so that the Iface part of Impl starts at a later
  // address than Impl itself.
  long pad[3] = {1, 2, 3};
};
struct Iface {
  virtual ~Iface() = default;
  virtual int Value() const = 0;
};
struct Impl : Padding, Iface {
  int Value() const override { return 42; }
};

// Two versions of the same interface, to see which definition wins.
struct Version {
  virtual ~Version() = default;
  virtual int Number() const = 0;
};
struct VersionOne : Version {
  VersionOne() { Made().push_back("VersionOne"); }
  int Number() const override { return 1; }
};
struct VersionTwo : Version {
  VersionTwo() { Made().push_back("VersionTwo"); }
  int Number() const override { return 2; }
};

// Records whether both parameters received the same object.
struct Twice {
  Twice(std::shared_ptr<C> first, std::shared_ptr<C> second) : same(first == second) {}
  bool same;
};

// A custom definition that asks for a service it did not declare.
class SneakyDefinition : public TypedServiceDefinition<Lone> {
 public:
  // With nothing declared, the factory is handed an empty registry, so the lookup of C in Create
  // fails even if C has already been made.
  std::vector<std::type_index> Dependencies() const override { return {}; }
  std::type_index InterfaceType() const override { return typeid(Lone); }
  std::shared_ptr<Lone> Create(const Services& services) const override {
    services.Get<C>();
    return std::make_shared<Lone>();
  }
};

void NoOpExitHook() {}

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Made().clear();
    // The returned records are dropped; the call only drains what earlier tests logged.
    orvane_platform::TakeLogRecords();
  }
};

TEST_F(ServiceTest, ChainIsMadeInOnePassPerLevel) {
  ServiceDefinitionList list;
  // Added in the reverse of the order needed, which shows that creation follows dependencies and
  // not the order of Add.
  list.Add(std::make_unique<InterfaceServiceDefinition<A, A, B, C>>());
  list.Add(std::make_unique<InterfaceServiceDefinition<B, B, C>>());
  list.Add(std::make_unique<InterfaceServiceDefinition<C, C>>());
  list.Add(std::make_unique<InterfaceServiceDefinition<Lone, Lone>>());
  std::unique_ptr<Services> services = list.CreateServices();
  ASSERT_EQ(services->size(), 4u);
  // C and Lone in the first pass (either order), then B, then A.
  ASSERT_EQ(Made().size(), 4u);
  EXPECT_EQ(Made()[2], "B");
  EXPECT_EQ(Made()[3], "A");
  A* a = services->Get<A>();
  // Dependencies must be the registered objects themselves, not second instances made for the
  // constructor.
  EXPECT_EQ(a->b.get(), services->Get<B>());
  EXPECT_EQ(a->c.get(), services->Get<C>());
  EXPECT_EQ(a->b->c.get(), services->Get<C>());
  EXPECT_EQ(list.size(), 4u);  // the list keeps its definitions
  // A chain that resolves logs nothing.
  EXPECT_TRUE(orvane_platform::TakeLogRecords().empty());
}

TEST_F(ServiceTest, EmptyListGivesEmptyRegistry) {
  ServiceDefinitionList list;
  // No stages come back here either, yet with no definitions that is not a failure.
  EXPECT_EQ(list.CreateServices()->size(), 0u);
}

TEST_F(ServiceTest, LaterDefinitionWins) {
  ServiceDefinitionList list;
  list.Add(std::make_unique<InterfaceServiceDefinition<Version, VersionOne>>());
  list.Add(std::make_unique<InterfaceServiceDefinition<Version, VersionTwo>>());
  EXPECT_EQ(list.size(), 1u);
  std::unique_ptr<Services> services = list.CreateServices();
  EXPECT_EQ(services->Get<Version>()->Number(), 2);
  // The replaced definition is never run, so VersionOne is not constructed.
  EXPECT_EQ(Made(), std::vector<std::string>{"VersionTwo"});
}

TEST_F(ServiceTest, ExistingObjectReplacesDefinitionAndIsHandedOut) {
  auto existing = std::make_shared<VersionOne>();
  ServiceDefinitionList list;
  list.Add(std::make_unique<InterfaceServiceDefinition<Version, VersionTwo>>());
  list.Add(std::make_unique<ExistingServiceDefinition<Version>>(existing));
  std::unique_ptr<Services> first = list.CreateServices();
  // A second build makes new services from ordinary definitions, but an existing object is handed
  // out again.
  std::unique_ptr<Services> second = list.CreateServices();
  EXPECT_EQ(first->Get<Version>(), existing.get());
  EXPECT_EQ(second->Get<Version>(), existing.get());
  EXPECT_EQ(existing.use_count(), 4);  // ours, the definition's, two registries'
  // The one entry comes from the make_shared above; the VersionTwo definition was replaced before
  // it could run.
  EXPECT_EQ(Made(), std::vector<std::string>{"VersionOne"});
}

TEST_F(ServiceTest, GetPointsAtTheInterfacePart) {
  ServiceDefinitionList list;
  list.Add(std::make_unique<InterfaceServiceDefinition<Iface, Impl>>());
  std::unique_ptr<Services> services = list.CreateServices();
  Iface* iface = services->Get<Iface>();
  EXPECT_EQ(iface->Value(), 42);
  // Compared as void pointers, because comparing the typed pointers would convert Impl* to Iface*
  // first and find them equal.
  EXPECT_NE(static_cast<void*>(iface), static_cast<void*>(dynamic_cast<Impl*>(iface)));
  // The registry stores the address of the interface part. Get casts straight from void* to
  // Iface*, which is only right if that is the address stored.
  EXPECT_EQ(services->GetShared(typeid(Iface)).get(), static_cast<void*>(iface));
}

TEST_F(ServiceTest, RepeatedDependencyIsPassedOnce) {
  ServiceDefinitionList list;
  // C is declared twice but put into the restricted registry once, since a second Add of the type
  // would be fatal. Each constructor parameter then gets its own copy of that one pointer.
  list.Add(std::make_unique<InterfaceServiceDefinition<Twice, Twice, C, C>>());
  list.Add(std::make_unique<InterfaceServiceDefinition<C, C>>());
  std::unique_ptr<Services> services = list.CreateServices();
  EXPECT_TRUE(services->Get<Twice>()->same);
}

TEST_F(ServiceTest, ServicesOutliveTheRegistryWhileHeld) {
  ServiceDefinitionList list;
  list.Add(std::make_unique<InterfaceServiceDefinition<C, C>>());
  std::unique_ptr<Services> services = list.CreateServices();
  std::shared_ptr<void> held = services->GetShared(typeid(C));
  // One reference is the registry's and one is held here; the definition keeps none. Dropping the
  // registry leaves 1.
  EXPECT_EQ(held.use_count(), 2);
  services.reset();
  EXPECT_EQ(held.use_count(), 1);
}

using ServiceDeathTest = ServiceTest;

// Runs `body` in the death-test child with an exit hook that returns, so the
// report is followed by exit(1).
template <typename Body>
void RunWithQuietHook(Body body) {
  // These settings change process-wide state, but the tests call this inside EXPECT_EXIT, so only
  // the child is affected.
  SetExitHook(&NoOpExitHook);
  orvane_platform::SetLogEcho(false);
  body();
}

TEST_F(ServiceDeathTest, UnsatisfiableChainIsDiagnosedAndExits) {
  ServiceDefinitionList list;
  list.Add(std::make_unique<InterfaceServiceDefinition<C, C>>());
  list.Add(std::make_unique<InterfaceServiceDefinition<A, A, B, C>>());  // B is never provided
  const std::string a = typeid(A).name();
  const std::string b = typeid(B).name();
  const std::string c = typeid(C).name();
  // Brackets are escaped because this is a regular expression, and the line number is matched as
  // any digits so that edits to the source do not break the test.
  const std::string site = "ERROR \\[engine/service/service_definition.cc:[0-9]+\\] ";
  // C is made ready by the first pass and the second finds nothing ready. A is then listed with
  // both its dependencies, including C, which is satisfied. The log lines come from CreationStages
  // and the last one from the fatal report in CreateServices.
  EXPECT_EXIT(RunWithQuietHook([&] { list.CreateServices(); }), ::testing::ExitedWithCode(1),
              site + "Could not satisfy service dependency chain.\n" +
              site + "satisfied: " + c + "\n" +
              site + "unsatisfiable: " + a + "\n" +
              site + "    depends on: " + b + "\n" +
              site + "    depends on: " + c + "\n"
              "ERROR \\[engine/util/dbg/errors_internal:13\\] Could not satisfy service "
              "dependency chain. in std::unique_ptr<quillora::Services> "
              "quillora::ServiceDefinitionList::CreateServices\\(\\) const at "
              "service_definition.cc:[0-9]+\n");
}

TEST_F(ServiceDeathTest, MutualDependencyListsBoth) {
  ServiceDefinitionList list;
  list.Add(std::make_unique<InterfaceServiceDefinition<B, B, C>>());
  // B waits for C and C waits for B, so the very first pass finds nothing ready.
  list.Add(std::make_unique<InterfaceServiceDefinition<C, CNeedsB, B, B>>());
  const std::string b = typeid(B).name();
  const std::string c = typeid(C).name();
  // Nothing is satisfied; each definition is listed with all its dependencies,
  // a repeated one twice.
  const std::string c_entry = "unsatisfiable: " + c + "\n[^\n]*    depends on: " + b +
                              "\n[^\n]*    depends on: " + b + "\n";
  const std::string b_entry = "unsatisfiable: " + b + "\n[^\n]*    depends on: " + c + "\n";
  // The unsatisfied types are kept in an unordered set, so the pattern accepts the two entries in
  // either order.
  EXPECT_EXIT(RunWithQuietHook([&] { list.CreateServices(); }), ::testing::ExitedWithCode(1),
              "chain.\n[^\n]*(" + c_entry + "[^\n]*" + b_entry + "|" + b_entry + "[^\n]*" +
                  c_entry + ")");
}

TEST_F(ServiceDeathTest, DuplicateRegistrationNamesTheType) {
  Services services;
  // The first registration succeeds in the parent; only the second, made in the child, is fatal.
  services.Add(typeid(C), std::make_shared<C>());
  EXPECT_EXIT(RunWithQuietHook([&] { services.Add(typeid(C), std::make_shared<C>()); }),
              ::testing::ExitedWithCode(1),
              std::string("\\] service ") + typeid(C).name() +
                  " is already registered! in void quillora::Services::Add\\(std::type_index, "
                  "std::shared_ptr<void>\\) at service.cc:[0-9]+\n");
}

TEST_F(ServiceDeathTest, FailedLookupsNameTheType) {
  Services services;
  EXPECT_EXIT(RunWithQuietHook([&] { services.GetShared(typeid(B)); }),
              ::testing::ExitedWithCode(1),
              std::string("\\] service lookup of ") + typeid(B).name() +
                  " failed in std::shared_ptr<void> quillora::Services::GetShared\\("
                  "std::type_index\\) const at service.cc:[0-9]+\n");
  // Get is a template in the header, so its report names service.h and the type given for T,
  // unlike the GetShared report above.
  EXPECT_EXIT(RunWithQuietHook([&] { services.Get<B>(); }), ::testing::ExitedWithCode(1),
              std::string("\\] service lookup of ") + typeid(B).name() +
                  " failed in T\\* quillora::Services::Get\\(\\) const \\[with T = "
                  "quillora::\\{anonymous\\}::B\\] at service.h:[0-9]+\n");
}

TEST_F(ServiceDeathTest, UndeclaredLookupInAFactoryExits) {
  ServiceDefinitionList list;
  list.Add(std::make_unique<InterfaceServiceDefinition<C, C>>());
  list.Add(std::make_unique<SneakyDefinition>());
  // C and Lone fall into the same pass, in either order. The outcome does not depend on it, since
  // the sneaky factory sees only what it declared.
  EXPECT_EXIT(RunWithQuietHook([&] { list.CreateServices(); }), ::testing::ExitedWithCode(1),
              std::string("service lookup of ") + typeid(C).name() + " failed");
}

}  // namespace
}  // namespace quillora
