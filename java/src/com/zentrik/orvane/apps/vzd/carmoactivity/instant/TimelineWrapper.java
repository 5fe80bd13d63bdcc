package com.zentrik.orvane.apps.vzd.carmoactivity.instant;

/** Native timeline of place visits, activity segments and user edits; times in microseconds. */
public final class TimelineWrapper {
  private TimelineWrapper() {}

  public static native boolean nativeInitClass();

  public static native long nativeCreateTimeline();

  public static native void nativeDestroyTimeline(long timeline);

  public static native void nativeInsertInferredPlaceVisit(
      long timeline, int id, long start, long end, long placeA, long placeB, boolean ongoing,
      long checkin);

  public static native void nativeInsertPlaceVisitUserEdit(
      long timeline, int id, long start, long end, long editTime, boolean removed, long placeA,
      long placeB, boolean absorbs, boolean ongoing, long checkin);

  public static native void nativeInsertInferredActivitySegment(
      long timeline, int id, long start, long end, boolean ongoing);

  public static native void nativeInsertActivitySegmentUserEdit(
      long timeline, int id, long start, long end, long editTime, boolean absorbsAndOngoing);

  public static native long nativeExtractItems(long timeline);

  public static native long nativeDestroyItems(long items);

  public static native int nativeGetItemsCount(long items);

  public static native int nativeGetItemId(long items, int index);

  public static native long nativeGetItemStartMicros(long items, int index);

  public static native long nativeGetItemEndMicros(long items, int index);

  public static native long nativeGetItemCheckinTimeMicros(long items, int index);

  public static native boolean nativeGetItemIsConfirmed(long items, int index);

  public static native boolean nativeGetItemIsOngoing(long items, int index);
}
