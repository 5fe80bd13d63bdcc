package com.zentrik.orvane.apps.vzd.carmoactivity.instant;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import com.zentrik.orvane.apps.vzd.map.util.jni.NativeHelper;
import com.zentrik.orvane.apps.vzd.map.util.jni.TestNativeException;
import org.junit.BeforeClass;
import org.junit.Test;

public class TimelineWrapperJniTest {
  private static final long TEN = 1_700_042_400_000_000L;
  private static final long MINUTE = 60_000_000L;

  @BeforeClass
  public static void load() {
    System.loadLibrary("vzd-jni");
    assertTrue(NativeHelper.initialize(TestNativeException.class));
    assertTrue(TimelineWrapper.nativeInitClass());
  }

  @Test
  public void editCutsTheVisitAndPassesTheCheckinOn() {
    long t = TimelineWrapper.nativeCreateTimeline();
    TimelineWrapper.nativeInsertInferredPlaceVisit(t, 1, TEN, TEN + 60 * MINUTE, 7, 8, false, 0);
    TimelineWrapper.nativeInsertInferredPlaceVisit(
        t, 3, TEN + 70 * MINUTE, TEN + 80 * MINUTE, 9, 9, false, TEN + 75 * MINUTE);
    TimelineWrapper.nativeInsertPlaceVisitUserEdit(
        t, 2, TEN + 30 * MINUTE, TEN + 120 * MINUTE, 5, false, 9, 9, false, true, 0);
    TimelineWrapper.nativeInsertInferredActivitySegment(t, 4, TEN + 120 * MINUTE, TEN + 130 * MINUTE, true);
    long items = TimelineWrapper.nativeExtractItems(t);
    assertEquals(3, TimelineWrapper.nativeGetItemsCount(items));
    assertEquals(1, TimelineWrapper.nativeGetItemId(items, 0));
    assertEquals(TEN + 30 * MINUTE, TimelineWrapper.nativeGetItemEndMicros(items, 0));
    assertFalse(TimelineWrapper.nativeGetItemIsConfirmed(items, 0));
    assertEquals(2, TimelineWrapper.nativeGetItemId(items, 1));
    assertEquals(TEN + 30 * MINUTE, TimelineWrapper.nativeGetItemStartMicros(items, 1));
    assertEquals(TEN + 75 * MINUTE, TimelineWrapper.nativeGetItemCheckinTimeMicros(items, 1));
    assertTrue(TimelineWrapper.nativeGetItemIsConfirmed(items, 1));
    assertTrue(TimelineWrapper.nativeGetItemIsOngoing(items, 1));
    assertEquals(4, TimelineWrapper.nativeGetItemId(items, 2));
    assertTrue(TimelineWrapper.nativeGetItemIsOngoing(items, 2));
    assertEquals(0, TimelineWrapper.nativeGetItemCheckinTimeMicros(items, 2));
    for (int bad : new int[] {3, -1}) {
      try {
        TimelineWrapper.nativeGetItemId(items, bad);
        fail("item index " + bad);
      } catch (ArrayIndexOutOfBoundsException expected) {
      }
    }
    assertEquals(0, TimelineWrapper.nativeDestroyItems(items));
    long again = TimelineWrapper.nativeExtractItems(t);
    assertEquals(0, TimelineWrapper.nativeGetItemsCount(again));
    TimelineWrapper.nativeDestroyItems(again);
    TimelineWrapper.nativeDestroyTimeline(t);
    TimelineWrapper.nativeDestroyTimeline(0);
  }

  @Test
  public void segmentEditFlagAbsorbs() {
    long t = TimelineWrapper.nativeCreateTimeline();
    TimelineWrapper.nativeInsertInferredActivitySegment(t, 1, TEN + 10 * MINUTE, TEN + 70 * MINUTE, false);
    TimelineWrapper.nativeInsertActivitySegmentUserEdit(t, 2, TEN, TEN + 20 * MINUTE, 1, true);
    long items = TimelineWrapper.nativeExtractItems(t);
    assertEquals(1, TimelineWrapper.nativeGetItemsCount(items));
    assertEquals(TEN + 70 * MINUTE, TimelineWrapper.nativeGetItemEndMicros(items, 0));
    assertTrue(TimelineWrapper.nativeGetItemIsOngoing(items, 0));
    TimelineWrapper.nativeDestroyItems(items);
    TimelineWrapper.nativeDestroyTimeline(t);
  }
}
