package com.zentrik.carmo.vzd.render.photo.api;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertSame;
import static org.junit.Assert.fail;

import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import org.junit.After;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Test;

public class ContainersTest {
  private long record;

  @BeforeClass
  public static void load() {
    PhotoApiProbe.load();
  }

  @Before
  public void newRecord() {
    record = PhotoApiProbe.newRecord();
  }

  @After
  public void deleteRecord() {
    PhotoApiProbe.deleteRecord(record);
  }

  private int value(int field) {
    return PhotoApiProbe.recordValue(record, field);
  }

  private static Image image(int capacity, int length, int width) {
    return new Image(ByteBuffer.allocateDirect(capacity), length, width, 1, 0x1908, 9);
  }

  @Test
  public void tileRequestRawRequestAndCompletion() {
    long request = PhotoApiProbe.newTileRequest(record);
    TileRequest wrapped = new TileRequest(request);
    assertEquals(1, value(PhotoApiProbe.ACCEPTED));
    assertArrayEquals(new byte[] {0x08, 7}, wrapped.rawRequest());
    wrapped.onComplete(image(16, 16, 4));
    assertEquals(1, value(PhotoApiProbe.COMPLETIONS));
    assertEquals(4, value(PhotoApiProbe.IMAGE_WIDTH));
    assertEquals(16, value(PhotoApiProbe.IMAGE_PIXELS));
    wrapped.onComplete(null);  // a failed fetch arrives as no image
    assertEquals(1, value(PhotoApiProbe.NULL_COMPLETIONS));
    wrapped.delete();
    PhotoApiProbe.deleteTileRequest(request);
    assertEquals(1, value(PhotoApiProbe.DESTROYED));
  }

  @Test
  public void requestDestroyedBeforeJavaCompletes() {
    long request = PhotoApiProbe.newTileRequest(record);
    TileRequest wrapped = new TileRequest(request);
    PhotoApiProbe.deleteTileRequest(request);
    assertArrayEquals(new byte[0], wrapped.rawRequest());
    wrapped.onComplete(image(8, 8, 2));  // destroyed with no request to take it
    assertEquals(0, value(PhotoApiProbe.COMPLETIONS));
    wrapped.delete();
  }

  @Test
  public void newImageCopiesAtMostTheBufferCapacity() {
    Object[][] cases = {{16, 16, 16}, {4, 16, 4}, {16, 0, 0}, {16, -3, 0}};
    for (Object[] c : cases) {
      long request = PhotoApiProbe.newTileRequest(record);
      TileRequest wrapped = new TileRequest(request);
      wrapped.onComplete(image((int) c[0], (int) c[1], 1));
      assertEquals("capacity " + c[0] + " length " + c[1], (int) c[2], value(PhotoApiProbe.IMAGE_PIXELS));
      wrapped.delete();
      PhotoApiProbe.deleteTileRequest(request);
    }
    long request = PhotoApiProbe.newTileRequest(record);
    TileRequest wrapped = new TileRequest(request);
    wrapped.onComplete(new Image(ByteBuffer.allocate(8), 8, 1, 1, 0x1908, 0));  // not direct
    assertEquals(0, value(PhotoApiProbe.IMAGE_PIXELS));
    wrapped.delete();
    PhotoApiProbe.deleteTileRequest(request);
  }

  /** An answer of one vertex at the latitude. */
  private static byte[] answerAtLatitude(double latitude) {
    ByteBuffer b = ByteBuffer.allocate(13).order(ByteOrder.LITTLE_ENDIAN);
    b.put((byte) 0x12).put((byte) 11).put((byte) 0x12).put((byte) 9).put((byte) 0x19).putDouble(latitude);
    return b.array();
  }

  @Test
  public void connectivityCompletions() {
    long request = PhotoApiProbe.newConnectivityRequest(record);
    ConnectivityRequest wrapped = new ConnectivityRequest(request);
    assertArrayEquals(new byte[] {0x0a, 1, 't'}, wrapped.rawRequest());
    try {
      wrapped.onComplete(new byte[] {0x12, 0x05});
      fail("a malformed answer must raise");
    } catch (RuntimeException e) {
      assertSame(RuntimeException.class, e.getClass());
      assertEquals("Unable to parse vzd_photo::api::AreaConnectivityResponse protocol message.",
          e.getMessage());
    }
    assertEquals(0, value(PhotoApiProbe.COMPLETIONS));
    // A photo off the earth is refused like a malformed answer.
    for (double latitude : new double[] {Double.NaN, Math.nextUp(90.0), Double.NEGATIVE_INFINITY}) {
      try {
        wrapped.onComplete(answerAtLatitude(latitude));
        fail("an answer off the earth must raise");
      } catch (IllegalArgumentException e) {
        assertEquals("vzd_photo::api::AreaConnectivityResponse out of range", e.getMessage());
      }
    }
    assertEquals(0, value(PhotoApiProbe.COMPLETIONS));
    wrapped.onComplete(new byte[] {0x12, 0x00, 0x12, 0x00});
    assertEquals(1, value(PhotoApiProbe.COMPLETIONS));
    assertEquals(2, value(PhotoApiProbe.VERTICES));
    wrapped.onComplete(null);
    assertEquals(1, value(PhotoApiProbe.NULL_COMPLETIONS));
    // At the pole the answer completes.
    wrapped.onComplete(answerAtLatitude(90));
    assertEquals(3, value(PhotoApiProbe.COMPLETIONS));
    assertEquals(1, value(PhotoApiProbe.VERTICES));
    wrapped.delete();
    PhotoApiProbe.deleteConnectivityRequest(request);
  }

  @Test
  public void plainTaskDiesWithItsContainerRetainedTaskStays() {
    Task plain = new Task(PhotoApiProbe.newTask(record, false));
    plain.run();
    plain.run();
    assertEquals(2, value(PhotoApiProbe.RUNS));
    plain.delete();
    assertEquals(1, value(PhotoApiProbe.DESTROYED));

    long retainedAddress = PhotoApiProbe.newTask(record, true);
    Task retained = new Task(retainedAddress);
    retained.delete();
    assertEquals(1, value(PhotoApiProbe.DESTROYED));
    Task again = new Task(retainedAddress);
    PhotoApiProbe.deleteTask(retainedAddress);
    assertEquals(2, value(PhotoApiProbe.DESTROYED));
    again.run();  // the task is gone: nothing runs
    assertEquals(2, value(PhotoApiProbe.RUNS));
    again.delete();
  }

  @Test
  public void scheduledTaskReachesTheJavaService() {
    final Task[] scheduled = {null};
    SchedulingService scheduler = new SchedulingService() {
      @Override
      public void scheduleTask(Task task) {
        scheduled[0] = task;
      }
    };
    SchedulingServiceSwigJNI.SchedulingService_scheduleTask(SchedulingService.getCPtr(scheduler),
        scheduler, PhotoApiProbe.newTask(record, false), null);
    scheduled[0].run();
    assertEquals(1, value(PhotoApiProbe.RUNS));
    scheduled[0].delete();
    assertEquals(1, value(PhotoApiProbe.DESTROYED));
    scheduler.delete();
  }

  @Test
  public void eglContextMadeCurrentFromJava() {
    assertEquals(true, PhotoApiProbe.makeEglContextCurrent(16, 16));
    assertEquals(255, PhotoApiProbe.clearAndReadPixel(1.0f));
    assertEquals(0, PhotoApiProbe.clearAndReadPixel(0.0f));
    PhotoApiProbe.releaseEglContext();
  }

  @Test
  public void photoAndIconHandles() {
    PhotoHandle none = PhotoHandle.getNullHandle();
    assertArrayEquals(new byte[0], none.getPhotoId());
    none.delete();
    RendererSwigJNI.delete_PhotoHandle(0);
    IconRendererSwigJNI.delete_IconHandle(0);
    TileServiceSwigJNI.delete_TileRequestContainer(0);
    SchedulingServiceSwigJNI.delete_TaskContainer(0);
  }
}
