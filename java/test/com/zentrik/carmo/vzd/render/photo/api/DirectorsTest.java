package com.zentrik.carmo.vzd.render.photo.api;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertSame;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;
import org.junit.BeforeClass;
import org.junit.Test;

public class DirectorsTest {
  @BeforeClass
  public static void load() {
    PhotoApiProbe.load();
  }

  /** Records the up-calls it gets. */
  static class RecordingTileService extends TileService {
    final List<String> calls = new ArrayList<>();
    Thread lastThread;

    @Override
    public void request(TileRequest request) {
      lastThread = Thread.currentThread();
      calls.add("request " + request.rawRequest().length);
      request.delete();
    }
  }

  static class ThrowingTileService extends TileService {
    int cancels;

    @Override
    public void request(TileRequest request) {
      request.delete();
      throw new IllegalStateException("from request");
    }

    @Override
    public void cancel(Tile tile) {
      cancels++;
      throw new IllegalStateException("from cancel " + tile.toByteArray()[1]);
    }
  }

  private interface Call {
    void run();
  }

  private static Throwable thrownBy(Call call) {
    try {
      call.run();
    } catch (Throwable t) {
      return t;
    }
    fail("nothing thrown");
    return null;
  }

  @Test
  public void exceptionCodeTable() {
    Class<?>[] expected = {
      UnknownError.class, OutOfMemoryError.class, java.io.IOException.class, RuntimeException.class,
      IndexOutOfBoundsException.class, ArithmeticException.class, IllegalArgumentException.class,
      NullPointerException.class, RuntimeException.class, UnknownError.class, UnknownError.class
    };
    for (int code = 0; code < expected.length; code++) {
      final int c = code;
      Throwable t = thrownBy(() -> PhotoApiProbe.throwCode(c, "code " + c));
      assertSame("code " + code, expected[code], t.getClass());
      assertEquals("code " + c, t.getMessage());
    }
  }

  @Test
  public void methodsJavaDidNotImplementRaiseThePureVirtualTexts() {
    TileService tile = new TileService();
    long tileRequest = 0;
    Object[][] cases = {
      {(Call) () -> TileServiceSwigJNI.TileService_request(TileService.getCPtr(tile), tile, 0, null),
       "Attempted to invoke pure virtual method vzd_photo::api::Service< vzd_photo::api::Tile,vzd_photo::api::Image >::Request."},
      {(Call) () -> TileServiceSwigJNI.TileService_cancel(TileService.getCPtr(tile), tile, new byte[0]),
       "Attempted to invoke pure virtual method vzd_photo::api::Service< vzd_photo::api::Tile,vzd_photo::api::Image >::Cancel."},
    };
    List<Object[]> all = new ArrayList<>(List.of(cases));
    TextService text = new TextService();
    all.add(new Object[] {(Call) () -> text.cancel(new Text(new byte[0])),
        "Attempted to invoke pure virtual method vzd_photo::api::Service< vzd_photo::api::Text,vzd_photo::api::Image >::Cancel."});
    IconService icon = new IconService();
    all.add(new Object[] {(Call) () -> IconServiceSwigJNI.IconService_request(IconService.getCPtr(icon), icon, 0, null),
        "Attempted to invoke pure virtual method vzd_photo::api::Service< vzd_photo::api::IconSource,vzd_photo::api::Image >::Request."});
    ConnectivityService connectivity = new ConnectivityService();
    all.add(new Object[] {(Call) () -> connectivity.cancel(new AreaConnectivityRequest(new byte[0])),
        "Attempted to invoke pure virtual method vzd_photo::api::Service< vzd_photo::api::AreaConnectivityRequest,vzd_photo::api::AreaConnectivityResponse >::Cancel."});
    SchedulingService scheduling = new SchedulingService();
    all.add(new Object[] {(Call) () -> scheduling.scheduleTask(null),
        "Attempted to invoke pure virtual method vzd_photo::api::SchedulingService::ScheduleTask."});
    for (Object[] c : all) {
      Throwable t = thrownBy((Call) c[0]);
      assertSame(RuntimeException.class, t.getClass());
      assertEquals(c[1], t.getMessage());
    }
    assertEquals(0, tileRequest);
    tile.delete();
    text.delete();
    icon.delete();
    connectivity.delete();
    scheduling.delete();
  }

  @Test
  public void cancelOfAMessageThatDoesNotParse() {
    RecordingTileService service = new RecordingTileService();
    Throwable t = thrownBy(() -> TileServiceSwigJNI.TileService_cancel(
        TileService.getCPtr(service), service, new byte[] {0x0a, 0x05}));
    assertSame(RuntimeException.class, t.getClass());
    assertEquals("Unable to parse vzd_photo::api::Tile protocol message.", t.getMessage());
    service.delete();
  }

  @Test
  public void upcallReachesTheOverrideWithTheRequest() {
    long record = PhotoApiProbe.newRecord();
    long request = PhotoApiProbe.newTileRequest(record);
    RecordingTileService service = new RecordingTileService();
    TileServiceSwigJNI.TileService_request(TileService.getCPtr(service), service, request, null);
    assertEquals(List.of("request 2"), service.calls);  // the Tile with x = 7
    assertEquals(1, PhotoApiProbe.recordValue(record, PhotoApiProbe.ACCEPTED));
    PhotoApiProbe.deleteTileRequest(request);
    PhotoApiProbe.deleteRecord(record);
    service.delete();
  }

  private static void collect(WeakReference<?> ref) {
    for (int i = 0; i < 100 && ref.get() != null; i++) {
      System.gc();
      try {
        Thread.sleep(10);
      } catch (InterruptedException e) {
        Thread.currentThread().interrupt();
      }
    }
    assertNull("not collected", ref.get());
  }

  @Test
  public void weaklyHeldObjectCollectedGivesNullUpcallObject() {
    RecordingTileService service = new RecordingTileService();
    final long address = TileService.getCPtr(service);
    WeakReference<RecordingTileService> ref = new WeakReference<>(service);
    service = null;
    collect(ref);
    Throwable t = thrownBy(() -> TileServiceSwigJNI.TileService_request(address, null, 0, null));
    assertSame(NullPointerException.class, t.getClass());
    assertEquals("null upcall object", t.getMessage());
    TileServiceSwigJNI.delete_TileService(address);  // no object left to disconnect
  }

  @Test
  public void releasedOwnershipHoldsTheObjectStrongly() {
    RecordingTileService service = new RecordingTileService();
    service.swigReleaseOwnership();
    final long address = TileService.getCPtr(service);
    WeakReference<RecordingTileService> ref = new WeakReference<>(service);
    service = null;
    for (int i = 0; i < 5; i++) {
      System.gc();
    }
    assertTrue(ref.get() != null);
    long record = PhotoApiProbe.newRecord();
    long request = PhotoApiProbe.newTileRequest(record);
    TileServiceSwigJNI.TileService_request(address, null, request, null);
    assertEquals(List.of("request 2"), ref.get().calls);
    ref.get().swigTakeOwnership();
    ref.get().delete();
    PhotoApiProbe.deleteTileRequest(request);
    PhotoApiProbe.deleteRecord(record);
  }

  @Test
  public void secondConnectChangesNothing() {
    RecordingTileService first = new RecordingTileService();
    RecordingTileService other = new RecordingTileService();
    long address = TileService.getCPtr(first);
    TileServiceSwigJNI.TileService_director_connect(other, address, false, false);
    long record = PhotoApiProbe.newRecord();
    long request = PhotoApiProbe.newTileRequest(record);
    TileServiceSwigJNI.TileService_request(address, null, request, null);
    assertEquals(1, first.calls.size());
    assertEquals(0, other.calls.size());
    PhotoApiProbe.deleteTileRequest(request);
    PhotoApiProbe.deleteRecord(record);
    first.delete();
    other.delete();
  }

  @Test
  public void upcallExceptionStaysPendingAndNoFurtherUpcallFollows() {
    ThrowingTileService service = new ThrowingTileService();
    long record = PhotoApiProbe.newRecord();
    long request = PhotoApiProbe.newTileRequest(record);
    Throwable t = thrownBy(() -> TileServiceSwigJNI.TileService_request(
        TileService.getCPtr(service), service, request, null));
    assertSame(IllegalStateException.class, t.getClass());
    assertEquals("from request", t.getMessage());
    t = thrownBy(() -> PhotoApiProbe.cancelTwice(TileService.getCPtr(service)));
    assertEquals("from cancel 1", t.getMessage());
    assertEquals(1, service.cancels);
    PhotoApiProbe.deleteTileRequest(request);
    PhotoApiProbe.deleteRecord(record);
    service.delete();
  }

  @Test
  public void nativeThreadUpcallAttachesAndDetaches() {
    RecordingTileService service = new RecordingTileService();
    long record = PhotoApiProbe.newRecord();
    long request = PhotoApiProbe.newTileRequest(record);
    assertTrue(PhotoApiProbe.requestFromNativeThread(TileService.getCPtr(service), request));
    assertEquals(1, service.calls.size());
    assertNotEquals(Thread.currentThread(), service.lastThread);
    PhotoApiProbe.deleteTileRequest(request);
    PhotoApiProbe.deleteRecord(record);
    service.delete();
  }

  @Test
  public void deletionCallsSwigDirectorDisconnect() {
    final int[] disconnects = {0};
    TileService service = new TileService() {
      @Override
      protected void swigDirectorDisconnect() {
        disconnects[0]++;
        super.swigDirectorDisconnect();
      }
    };
    assertNotEquals(0, TileService.getCPtr(service));
    service.delete();
    assertEquals(1, disconnects[0]);
    assertEquals(0, TileService.getCPtr(service));
  }

  @Test
  public void platformContextGetters() {
    PlatformContext none = new PlatformContext() {};
    for (Call c : new Call[] {
        () -> assertNull(none.getSchedulingService()), () -> assertNull(none.getTextService()),
        () -> assertNull(none.getTileService()), () -> assertNull(none.getIconService()),
        () -> assertNull(none.getConnectivityService())}) {
      c.run();
    }
    assertEquals(0, PhotoApiProbe.getTileService(PlatformContext.getCPtr(none)));

    final TileService tiles = new RecordingTileService();
    PlatformContext some = new PlatformContext() {
      @Override
      public TileService getTileService() {
        return tiles;
      }

      @Override
      public TextService getTextService() {
        return super.getTextService();  // the base behaviour, no loop back into Java
      }
    };
    assertEquals(TileService.getCPtr(tiles), PhotoApiProbe.getTileService(PlatformContext.getCPtr(some)));
    assertEquals(TileService.getCPtr(tiles),
        PlatformContextSwigJNI.PlatformContext_getTileService(PlatformContext.getCPtr(some), some));
    assertEquals(0,
        PlatformContextSwigJNI.PlatformContext_getTextService(PlatformContext.getCPtr(some), some));
    assertNull(some.getTextService());
    none.delete();
    some.delete();
    tiles.delete();
  }

  @Test
  public void callbackGetsStatusAndItsOwnHandleCopy() {
    final List<byte[]> ids = new ArrayList<>();
    final int[] status = {0};
    Callback callback = new Callback() {
      @Override
      public void onComplete(int s, PhotoHandle handle) {
        status[0] = s;
        ids.add(handle.getPhotoId());
        handle.delete();
      }
    };
    long handle = PhotoApiProbe.newPhotoHandle(3, "a");
    PhotoApiProbe.completeCallback(Callback.getCPtr(callback), 5, handle);
    RendererSwigJNI.Callback_onComplete(Callback.getCPtr(callback), callback, 6, handle, null);
    assertEquals(6, status[0]);
    assertEquals(2, ids.size());
    assertArrayEquals(new byte[] {0x08, 3, 0x12, 1, 'a'}, ids.get(0));
    assertArrayEquals(ids.get(0), ids.get(1));
    Throwable t = thrownBy(() ->
        RendererSwigJNI.Callback_onComplete(Callback.getCPtr(callback), callback, 1, 0, null));
    assertSame(NullPointerException.class, t.getClass());
    assertEquals("Attempt to dereference null vzd_photo::api::PhotoHandle", t.getMessage());
    t = thrownBy(() -> RendererSwigJNI.Callback_onCompleteSwigExplicitCallback(
        Callback.getCPtr(callback), callback, 1, 0, null));
    assertEquals("Attempt to dereference null vzd_photo::api::PhotoHandle", t.getMessage());

    Callback base = new Callback();
    base.onComplete(1, new PhotoHandle(handle, false));  // does nothing
    RendererSwigJNI.delete_PhotoHandle(handle);
    callback.delete();
    base.delete();
  }
}
