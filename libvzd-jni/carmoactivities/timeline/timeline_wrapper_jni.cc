// TimelineWrapper: Java inserts visits, segments and edits into a timeline,
// extracts the merged list once and reads its items by index.
#include <jni.h>

#include <vector>

#include "carmoactivities/timeline/sorting_timeline_builder.h"
#include "jni/jni_support.h"

namespace carmoactivities {
namespace timeline {
namespace {

using vzd_map::IsSet;

// A weak reference does not keep the class from being unloaded. nativeInitClass passes its address
// to RegisterClass.
jweak g_class = nullptr;

// The handle is the builder's address, cast without a check. It must come from
// nativeCreateTimeline and must not be used after nativeDestroyTimeline.
SortingTimelineBuilder* TimelineOf(jlong handle) {
  return reinterpret_cast<SortingTimelineBuilder*>(static_cast<intptr_t>(handle));
}

using Items = std::vector<TimelineItem>;

// Takes handles from nativeExtractItems only; a timeline handle has the same Java type but points
// to a different object.
Items* ItemsOf(jlong handle) { return reinterpret_cast<Items*>(static_cast<intptr_t>(handle)); }

// Going through intptr_t lets a pointer of either 32 or 64 bits fit a jlong and come back
// unchanged.
jlong ToHandle(void* p) { return static_cast<jlong>(reinterpret_cast<intptr_t>(p)); }

// The Java side owns the builder and has to pass the handle to nativeDestroyTimeline once.
jlong NativeCreateTimeline(JNIEnv*, jclass) { return ToHandle(new SortingTimelineBuilder); }

// A 0 handle does nothing. Lists already extracted are separate objects and stay usable.
void NativeDestroyTimeline(JNIEnv*, jclass, jlong handle) { delete TimelineOf(handle); }

// Times go through as microseconds since the epoch, and a checkin of 0 means none.
void NativeInsertInferredPlaceVisit(JNIEnv*, jclass, jlong handle, jint id, jlong start,
                                    jlong end, jlong place_a, jlong place_b, jboolean ongoing,
                                    jlong checkin) {
  TimelineOf(handle)->InsertInferredPlaceVisit(id, start, end, place_a, place_b, IsSet(ongoing),
                                               checkin);
}

void NativeInsertPlaceVisitUserEdit(JNIEnv*, jclass, jlong handle, jint id, jlong start,
                                    jlong end, jlong edit_time, jboolean removed, jlong place_a,
                                    jlong place_b, jboolean absorbs, jboolean ongoing,
                                    jlong checkin) {
  TimelineOf(handle)->InsertPlaceVisitUserEdit(id, start, end, edit_time, IsSet(removed),
                                               place_a, place_b, IsSet(absorbs), IsSet(ongoing),
                                               checkin);
}

void NativeInsertInferredActivitySegment(JNIEnv*, jclass, jlong handle, jint id, jlong start,
                                         jlong end, jboolean ongoing) {
  TimelineOf(handle)->InsertInferredActivitySegment(id, start, end, IsSet(ongoing));
}

// The single flag makes the edit both absorbing and ongoing.
void NativeInsertActivitySegmentUserEdit(JNIEnv*, jclass, jlong handle, jint id, jlong start,
                                         jlong end, jlong edit_time, jboolean flag) {
  TimelineOf(handle)->InsertActivitySegmentUserEdit(id, start, end, edit_time, IsSet(flag));
}

// The list gets its own handle and needs its own nativeDestroyItems. The builder lives on but is
// emptied, so a second call without new inserts yields a handle to an empty list.
jlong NativeExtractItems(JNIEnv*, jclass, jlong handle) {
  return ToHandle(new Items(TimelineOf(handle)->Extract()));
}

// The 0 returned is a null handle: stored in place of the old one, it makes a repeated destroy
// harmless.
jlong NativeDestroyItems(JNIEnv*, jclass, jlong handle) {
  delete ItemsOf(handle);
  return 0;
}

jint NativeGetItemsCount(JNIEnv*, jclass, jlong handle) {
  return static_cast<jint>(ItemsOf(handle)->size());
}

// Item `index`, or null with the exception raised.
const TimelineItem* Item(JNIEnv* env, jlong handle, jint index) {
  const Items* items = ItemsOf(handle);
  // With 3 items, indexes 0 to 2 pass, while 3 and -1 raise the exception.
  if (index < 0 || static_cast<size_t>(index) >= items->size()) {
    vzd_map::ThrowOutOfRange(env, "timeline item index beyond the items");
    return nullptr;
  }
  // Points into the list itself, so it is valid until nativeDestroyItems.
  return &(*items)[index];
}

// The 0 for a bad index is not seen in Java, where the pending exception is thrown instead. Two
// items can share an id when an edit has split one.
jint NativeGetItemId(JNIEnv* env, jclass, jlong handle, jint index) {
  const TimelineItem* item = Item(env, handle, index);
  return item == nullptr ? 0 : item->id;
}

jlong NativeGetItemStartMicros(JNIEnv* env, jclass, jlong handle, jint index) {
  const TimelineItem* item = Item(env, handle, index);
  return item == nullptr ? 0 : ovra::TimeToUnixMicros(item->start);
}

// May differ from the inserted end: cutting shortens an item, absorbing and merging extend it.
jlong NativeGetItemEndMicros(JNIEnv* env, jclass, jlong handle, jint index) {
  const TimelineItem* item = Item(env, handle, index);
  return item == nullptr ? 0 : ovra::TimeToUnixMicros(item->end);
}

// With no exception pending, 0 means that the item has no check-in.
jlong NativeGetItemCheckinTimeMicros(JNIEnv* env, jclass, jlong handle, jint index) {
  const TimelineItem* item = Item(env, handle, index);
  return item == nullptr ? 0 : ovra::TimeToUnixMicros(item->checkin_time);
}

jboolean NativeGetItemIsConfirmed(JNIEnv* env, jclass, jlong handle, jint index) {
  const TimelineItem* item = Item(env, handle, index);
  return item != nullptr && item->confirmed ? JNI_TRUE : JNI_FALSE;
}

// For merged visits this is the flag of the last one merged.
jboolean NativeGetItemIsOngoing(JNIEnv* env, jclass, jlong handle, jint index) {
  const TimelineItem* item = Item(env, handle, index);
  return item != nullptr && item->ongoing ? JNI_TRUE : JNI_FALSE;
}

const JNINativeMethod kMethods[] = {
    VZD_MAP_NATIVE("nativeCreateTimeline", "()J", NativeCreateTimeline),
    VZD_MAP_NATIVE("nativeDestroyTimeline", "(J)V", NativeDestroyTimeline),
    VZD_MAP_NATIVE("nativeInsertInferredPlaceVisit", "(JIJJJJZJ)V",
                   NativeInsertInferredPlaceVisit),
    VZD_MAP_NATIVE("nativeInsertPlaceVisitUserEdit", "(JIJJJZJJZZJ)V",
                   NativeInsertPlaceVisitUserEdit),
    VZD_MAP_NATIVE("nativeInsertInferredActivitySegment", "(JIJJZ)V",
                   NativeInsertInferredActivitySegment),
    VZD_MAP_NATIVE("nativeInsertActivitySegmentUserEdit", "(JIJJJZ)V",
                   NativeInsertActivitySegmentUserEdit),
    VZD_MAP_NATIVE("nativeExtractItems", "(J)J", NativeExtractItems),
    VZD_MAP_NATIVE("nativeDestroyItems", "(J)J", NativeDestroyItems),
    VZD_MAP_NATIVE("nativeGetItemsCount", "(J)I", NativeGetItemsCount),
    VZD_MAP_NATIVE("nativeGetItemId", "(JI)I", NativeGetItemId),
    VZD_MAP_NATIVE("nativeGetItemStartMicros", "(JI)J", NativeGetItemStartMicros),
    VZD_MAP_NATIVE("nativeGetItemEndMicros", "(JI)J", NativeGetItemEndMicros),
    VZD_MAP_NATIVE("nativeGetItemCheckinTimeMicros", "(JI)J", NativeGetItemCheckinTimeMicros),
    VZD_MAP_NATIVE("nativeGetItemIsConfirmed", "(JI)Z", NativeGetItemIsConfirmed),
    VZD_MAP_NATIVE("nativeGetItemIsOngoing", "(JI)Z", NativeGetItemIsOngoing),
};

}  // namespace
}  // namespace timeline
}  // namespace carmoactivities

// The VM finds this function by its exported name, so renaming the Java class or package means
// renaming it too. The other natives have internal linkage and depend on the table, so this must
// run before them.
extern "C" JNIEXPORT jboolean JNICALL
Java_com_zentrik_orvane_apps_vzd_carmoactivity_instant_TimelineWrapper_nativeInitClass(
    JNIEnv* env, jclass clazz) {
  namespace t = carmoactivities::timeline;
  return vzd_map::RegisterClass(env, clazz, &t::g_class, t::kMethods,
                                "carmoactivity/instant/TimelineWrapper_jni");
}
