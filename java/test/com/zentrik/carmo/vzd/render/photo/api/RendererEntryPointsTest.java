package com.zentrik.carmo.vzd.render.photo.api;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotEquals;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import com.zentrik.research.vesk.core.jni.Wire;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.util.ArrayList;
import java.util.List;
import org.junit.After;
import org.junit.Before;
import org.junit.BeforeClass;
import org.junit.Test;

public class RendererEntryPointsTest {
  private static final double DEG_PER_METRE = 1 / (6371010.0 * 0.017453292519943295);

  private PlatformContext context;
  private long renderer;

  @BeforeClass
  public static void load() {
    PhotoApiProbe.load();
  }

  @Before
  public void create() {
    context = new PlatformContext();
    renderer = RendererSwigJNI.Renderer_createRenderer(PlatformContext.getCPtr(context), context, false, 2);
  }

  @After
  public void destroy() {
    RendererSwigJNI.delete_Renderer(renderer);
    context.delete();
  }

  private static byte[] location(double east, double north, double up) {
    return new Wire().float64(1, up).float64(2, east * DEG_PER_METRE).float64(3, north * DEG_PER_METRE).build();
  }

  private static byte[] camera(float heading) {
    byte[] rotation = new Wire().float32(1, heading).float32(2, 90).build();
    byte[] size = new Wire().varint(1, 64).varint(2, 64).build();
    return new Wire().bytes(1, location(0, 0, 0)).bytes(2, rotation).bytes(3, size).float32(4, 60).build();
  }

  private static byte[] photo(int type, String id) {
    return new Wire().bytes(1, new Wire().varint(1, type).string(2, id).build()).build();
  }

  /** Records every completion as (status, photo id bytes). */
  private static final class Recorder extends Callback {
    final List<Integer> statuses = new ArrayList<>();

    @Override
    public void onComplete(int status, PhotoHandle handle) {
      statuses.add(status);
    }
  }

  private static void expectThrows(Class<? extends Throwable> type, String message, Runnable call) {
    try {
      call.run();
      fail("expected " + type.getSimpleName());
    } catch (Throwable t) {
      assertEquals(type, t.getClass());
      assertEquals(message, t.getMessage());
    }
  }

  @Test
  public void unparsableMessagesRaiseAndCallNothing() {
    expectThrows(RuntimeException.class, "Unable to parse carmo_shared::geom::Camera protocol message.",
        () -> RendererSwigJNI.Renderer_render(renderer, null, new byte[] {(byte) 0xff}, new byte[0]));
    expectThrows(RuntimeException.class, "Unable to parse vzd_photo::api::RenderOptions protocol message.",
        () -> RendererSwigJNI.Renderer_render(renderer, null, camera(0), new byte[] {0x0a}));
    Recorder recorder = new Recorder();
    expectThrows(RuntimeException.class, "Unable to parse vzd_photo::api::Photo protocol message.",
        () -> RendererSwigJNI.Renderer_createPhoto(renderer, null, new byte[] {0x0a, 5}, Callback.getCPtr(recorder), recorder));
    assertTrue(recorder.statuses.isEmpty());
    // A null array is refused too.
    expectThrows(NullPointerException.class, "null array",
        () -> RendererSwigJNI.Renderer_createPhoto(renderer, null, null, Callback.getCPtr(recorder), recorder));
    assertTrue(recorder.statuses.isEmpty());
    // A photo that parses but has no id is reported at once.
    RendererSwigJNI.Renderer_createPhoto(renderer, null, photo(2, ""), Callback.getCPtr(recorder), recorder);
    assertEquals(List.of(3), recorder.statuses);
    recorder.delete();
  }

  @Test
  public void handlesMustBeGiven() {
    PhotoHandle first = PhotoHandle.getNullHandle();
    expectThrows(NullPointerException.class, "vzd_photo::api::PhotoHandle const & reference is null",
        () -> RendererSwigJNI.Renderer_setPhotos__SWIG_1(renderer, null, PhotoHandle.getCPtr(first), first, 0, null));
    expectThrows(NullPointerException.class, "vzd_photo::api::PhotoHandle const & reference is null",
        () -> RendererSwigJNI.Renderer_setPhotos__SWIG_0(renderer, null, 0, null));
    RendererSwigJNI.Renderer_setPhotos__SWIG_1(renderer, null, PhotoHandle.getCPtr(first), first, PhotoHandle.getCPtr(first), first);
    first.delete();
  }

  @Test
  public void resultsWithoutAHit() {
    byte[] none = RendererSwigJNI.Renderer_findClickTarget__SWIG_0(renderer, null, camera(0), 31, new byte[0], 32, 32);
    assertEquals(0, none.length);
    assertEquals(0, RendererSwigJNI.Renderer_getSwipe(renderer, null));
    assertTrue(RendererSwigJNI.Renderer_setRouteArrow(renderer, null, 12.5, -170.25));
    RendererSwigJNI.Renderer_clearRouteArrow(renderer, null);
    assertEquals(false, RendererSwigJNI.Renderer_locateRail(renderer, null, camera(0), new byte[0], 0));
    RendererSwigJNI.Renderer_clearCache(renderer, null);
    RendererSwigJNI.Renderer_abandonPendingCallbacks(renderer, null);

    long withSwipe = RendererSwigJNI.Renderer_createRenderer(PlatformContext.getCPtr(context), context, true, 1);
    long swipe = RendererSwigJNI.Renderer_getSwipe(withSwipe, null);
    assertNotEquals(0, swipe);
    // No primary photo: the camera comes back where it was.
    SwipeSwigJNI.Swipe_dragStarted(swipe, null, false, new byte[0], camera(0), 10, 10);
    byte[] moved = SwipeSwigJNI.Swipe_dragMoved(swipe, null, camera(0), 20, 20);
    byte[] expected = new Wire().bytes(3, camera(0)).build();
    assertEquals(ByteBuffer.wrap(expected), ByteBuffer.wrap(moved));
    expectThrows(RuntimeException.class, "Unable to parse carmo_shared::geom::Camera protocol message.",
        () -> SwipeSwigJNI.Swipe_dragThrow(swipe, null, new byte[] {(byte) 0xff}, 0.5));
    RendererSwigJNI.delete_Renderer(withSwipe);
  }

  @Test
  public void relativeOrientationDueEast() {
    byte[] result = RendererSwigJNI.Renderer_computeRelativeOrientation(renderer, null, camera(0), location(10, 0, 10));
    // Only the rotation is set: heading 90, tilt 90 (10 m higher counts as level).
    byte[] expected = new Wire().bytes(2, new Wire().float32(1, 90).float32(2, 90).build()).build();
    assertEquals(ByteBuffer.wrap(expected), ByteBuffer.wrap(result));
  }

  /** A location in degrees and metres above the sphere. */
  private static byte[] degrees(double lat, double lng, double alt) {
    return new Wire().float64(1, alt).float64(2, lng).float64(3, lat).build();
  }

  private static byte[] camera(float heading, float tilt, float fov, byte[] where, long width, long height) {
    byte[] rotation = new Wire().float32(1, heading).float32(2, tilt).build();
    byte[] size = new Wire().varint(1, width).varint(2, height).build();
    return new Wire().bytes(1, where).bytes(2, rotation).bytes(3, size).float32(4, fov).build();
  }

  private static final String CAMERA_OUT = "carmo_shared::geom::Camera out of range";
  private static final String LOCATION_OUT = "carmo_shared::geom::Location out of range";
  private static final double NAN = Double.NaN;
  private static final double INF = Double.POSITIVE_INFINITY;

  /** Positions just past the last accepted ones, and the numbers no position is. */
  private static final double[][] POSITIONS_OUT = {
    {NAN, 0, 10}, {INF, 0, 0}, {-INF, 0, 0}, {1e308, 0, 0}, {-3.4e38, 0, 0}, {1e9, 0, 0},
    {Math.nextUp(90.0), 0, 0}, {-Math.nextUp(90.0), 0, 0}, {0, Math.nextUp(180.0), 0}, {0, -Math.nextUp(180.0), 0},
    {0, NAN, 0}, {0, 0, NAN}, {0, 0, INF}, {0, 0, Math.nextUp(1e9)}, {0, 0, -Math.nextUp(1e9)},
  };

  @Test
  public void relativeOrientationOfPositionsOutOfRangeIsRefused() {
    for (double[] p : POSITIONS_OUT) {
      expectThrows(IllegalArgumentException.class, LOCATION_OUT,
          () -> RendererSwigJNI.Renderer_computeRelativeOrientation(renderer, null, camera(0), degrees(p[0], p[1], p[2])));
      byte[] from = camera(0, 90, 60, degrees(p[0], p[1], p[2]), 64, 64);
      expectThrows(IllegalArgumentException.class, CAMERA_OUT,
          () -> RendererSwigJNI.Renderer_computeRelativeOrientation(renderer, null, from, location(10, 0, 10)));
    }
    float[] angles = {Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY};
    for (float a : angles) {
      for (byte[] from : new byte[][] {camera(a, 90, 60, degrees(0, 0, 0), 64, 64), camera(0, a, 60, degrees(0, 0, 0), 64, 64),
                                        camera(0, 90, a, degrees(0, 0, 0), 64, 64)}) {
        expectThrows(IllegalArgumentException.class, CAMERA_OUT,
            () -> RendererSwigJNI.Renderer_computeRelativeOrientation(renderer, null, from, location(10, 0, 10)));
      }
    }
    // The last positions accepted: the poles, the antimeridian, the highest and lowest altitude.
    double[][] accepted = {{90, 180, 1e9}, {-90, -180, -1e9}, {90, -180, 0}, {-90, 180, -6371010}};
    for (double[] p : accepted) {
      byte[] toward = degrees(p[0], p[1], p[2]);
      byte[] from = camera(Float.MAX_VALUE, 90, 60, degrees(-p[0], -p[1], -p[2]), 64, 64);
      byte[] there = camera(0, 90, 60, toward, 64, 64);
      byte[][][] calls = {{camera(0), toward}, {from, location(10, 0, 10)}, {from, toward}, {there, toward}};
      for (byte[][] c : calls) {
        byte[] result = RendererSwigJNI.Renderer_computeRelativeOrientation(renderer, null, c[0], c[1]);
        com.zentrik.orvane.testing.WireReader rotation = new com.zentrik.orvane.testing.WireReader(result).message(2);
        assertTrue(Float.isFinite(rotation.float32(1, Float.NaN)));
        assertTrue(Float.isFinite(rotation.float32(2, Float.NaN)));
      }
    }
    // The next ordinary call is answered as before.
    relativeOrientationDueEast();
  }

  @Test
  public void everyEntryRefusesNumbersOutOfRange() {
    byte[] bad = camera(0, 90, 60, degrees(NAN, 0, 10), 64, 64);
    byte[] flat = camera(0, 90, 60, degrees(0, 0, 0), 0, 64);
    byte[] negative = camera(0, 90, 60, degrees(0, 0, 0), -1, 64);
    byte[] options = new byte[0];
    byte[] nanOptions = new Wire().float32(10, Float.NaN).build();
    expectThrows(IllegalArgumentException.class, CAMERA_OUT,
        () -> RendererSwigJNI.Renderer_render(renderer, null, bad, options));
    expectThrows(IllegalArgumentException.class, CAMERA_OUT,
        () -> RendererSwigJNI.Renderer_render(renderer, null, negative, options));
    expectThrows(IllegalArgumentException.class, "vzd_photo::api::RenderOptions out of range",
        () -> RendererSwigJNI.Renderer_render(renderer, null, camera(0), nanOptions));
    // A surface of no width is drawn (into nothing); a screen point needs one.
    RendererSwigJNI.Renderer_render(renderer, null, flat, options);
    for (byte[] c : new byte[][] {bad, flat, negative}) {
      expectThrows(IllegalArgumentException.class, CAMERA_OUT,
          () -> RendererSwigJNI.Renderer_findClickTarget__SWIG_0(renderer, null, c, 31, options, 32, 32));
    }
    expectThrows(IllegalArgumentException.class, "number out of range",
        () -> RendererSwigJNI.Renderer_findClickTarget__SWIG_0(renderer, null, camera(0), 31, options, Float.NaN, 32));
    expectThrows(IllegalArgumentException.class, "number out of range",
        () -> RendererSwigJNI.Renderer_findClickTarget__SWIG_1(renderer, null, camera(0), 0, 0, 31, options, 32, Float.POSITIVE_INFINITY));
    expectThrows(IllegalArgumentException.class, CAMERA_OUT,
        () -> RendererSwigJNI.Renderer_locateRail(renderer, null, bad, options, 0));
    for (double[] arrow : new double[][] {{NAN, 0}, {0, INF}, {-INF, 0}}) {
      expectThrows(IllegalArgumentException.class, "number out of range",
          () -> assertEquals(false, RendererSwigJNI.Renderer_setRouteArrow(renderer, null, arrow[0], arrow[1])));
    }
    assertTrue(RendererSwigJNI.Renderer_setRouteArrow(renderer, null, Double.MAX_VALUE, -Double.MAX_VALUE));

    long withSwipe = RendererSwigJNI.Renderer_createRenderer(PlatformContext.getCPtr(context), context, true, 1);
    long swipe = RendererSwigJNI.Renderer_getSwipe(withSwipe, null);
    expectThrows(IllegalArgumentException.class, CAMERA_OUT,
        () -> SwipeSwigJNI.Swipe_dragStarted(swipe, null, false, options, flat, 10, 10));
    expectThrows(IllegalArgumentException.class, "number out of range",
        () -> SwipeSwigJNI.Swipe_dragStarted(swipe, null, false, options, camera(0), NAN, 10));
    expectThrows(IllegalArgumentException.class, "number out of range",
        () -> SwipeSwigJNI.Swipe_dragMoved(swipe, null, camera(0), 20, INF));
    expectThrows(IllegalArgumentException.class, CAMERA_OUT,
        () -> SwipeSwigJNI.Swipe_dragEnded(swipe, null, options, bad));
    expectThrows(IllegalArgumentException.class, "number out of range",
        () -> SwipeSwigJNI.Swipe_dragThrow(swipe, null, camera(0), NAN));
    // The largest values accepted leave the camera where it was (no primary photo).
    byte[] far = camera(Float.MAX_VALUE, -Float.MAX_VALUE, Float.MAX_VALUE, degrees(-90, 180, 1e9), Integer.MAX_VALUE, 1);
    SwipeSwigJNI.Swipe_dragStarted(swipe, null, false, options, far, Double.MAX_VALUE, -Double.MAX_VALUE);
    byte[] moved = SwipeSwigJNI.Swipe_dragMoved(swipe, null, far, -Double.MAX_VALUE, Double.MAX_VALUE);
    assertEquals(ByteBuffer.wrap(new Wire().bytes(3, far).build()), ByteBuffer.wrap(moved));
    RendererSwigJNI.delete_Renderer(withSwipe);
  }

  @Test
  public void photosOutOfRangeAreInvalid() {
    Recorder recorder = new Recorder();
    byte[] id = new Wire().varint(1, 2).string(2, "p").build();
    for (double[] p : POSITIONS_OUT) {
      byte[] photo = new Wire().bytes(1, id).bytes(2, degrees(p[0], p[1], p[2])).build();
      RendererSwigJNI.Renderer_createPhoto(renderer, null, photo, Callback.getCPtr(recorder), recorder);
    }
    byte[] turned = new Wire().bytes(1, id).bytes(3, new Wire().float32(1, Float.NaN).build()).build();
    RendererSwigJNI.Renderer_createPhoto(renderer, null, turned, Callback.getCPtr(recorder), recorder);
    List<Integer> invalid = new ArrayList<>();
    for (int i = 0; i <= POSITIONS_OUT.length; ++i) invalid.add(3);
    assertEquals(invalid, recorder.statuses);
    // At the last position accepted the creation is pending, as any other.
    byte[] edge = new Wire().bytes(1, id).bytes(2, degrees(90, 180, 1e9)).build();
    RendererSwigJNI.Renderer_createPhoto(renderer, null, edge, Callback.getCPtr(recorder), recorder);
    assertEquals(invalid, recorder.statuses);
    recorder.delete();
  }

  @Test
  public void iconRendererEntryPoints() {
    PlatformContext none = new PlatformContext();
    assertEquals(0, IconRendererSwigJNI.IconRenderer_createRenderer(PlatformContext.getCPtr(none), none));
    none.delete();

    IconService service = new IconService();
    PlatformContext icons = new PlatformContext() {
      @Override
      public IconService getIconService() {
        return service;
      }
    };
    long r = IconRendererSwigJNI.IconRenderer_createRenderer(PlatformContext.getCPtr(icons), icons);
    assertNotEquals(0, r);
    expectThrows(NullPointerException.class, "null string",
        () -> assertEquals(0, IconRendererSwigJNI.IconRenderer_addIcon__SWIG_0(r, null, null, 1, 2, 3)));
    long a = IconRendererSwigJNI.IconRenderer_addIcon__SWIG_0(r, null, "pin", 1, 2, 3);
    long b = IconRendererSwigJNI.IconRenderer_addIcon__SWIG_1(r, null, -5, 1, 2, 3);
    assertNotEquals(0, a);
    assertNotEquals(readLong(a), readLong(b));
    for (double[] p : POSITIONS_OUT) {
      expectThrows(IllegalArgumentException.class, LOCATION_OUT,
          () -> IconRendererSwigJNI.IconRenderer_addIcon__SWIG_0(r, null, "pin", p[0], p[1], p[2]));
      expectThrows(IllegalArgumentException.class, LOCATION_OUT,
          () -> IconRendererSwigJNI.IconRenderer_addIcon__SWIG_1(r, null, 7, p[0], p[1], p[2]));
      byte[] moved = new Wire().float64(1, p[0]).float64(2, p[1]).float64(3, p[2]).build();
      expectThrows(IllegalArgumentException.class, "vzd_photo::api::IconOptions out of range",
          () -> IconRendererSwigJNI.IconRenderer_updateIcon(r, null, a, null, moved));
    }
    expectThrows(IllegalArgumentException.class, "vzd_photo::api::IconOptions out of range",
        () -> IconRendererSwigJNI.IconRenderer_updateIcon(r, null, a, null, new Wire().float32(7, Float.NaN).build()));
    long edge = IconRendererSwigJNI.IconRenderer_addIcon__SWIG_1(r, null, 7, -90, 180, -1e9);
    assertNotEquals(0, edge);
    IconRendererSwigJNI.IconRenderer_updateIcon(r, null, edge, null, new Wire().float64(1, 90).float64(2, -180).float64(3, 1e9).build());
    expectThrows(IllegalArgumentException.class, CAMERA_OUT,
        () -> IconRendererSwigJNI.IconRenderer_pick(r, null, camera(0, 90, 60, degrees(0, 0, 0), 64, 0), 3, 4));
    expectThrows(IllegalArgumentException.class, "number out of range",
        () -> IconRendererSwigJNI.IconRenderer_pick(r, null, camera(0), Float.NaN, 4));
    expectThrows(IllegalArgumentException.class, CAMERA_OUT,
        () -> IconRendererSwigJNI.IconRenderer_render(r, null, camera(0, 90, 60, degrees(0, 0, INF), 64, 64)));
    IconRendererSwigJNI.IconRenderer_deleteIcon(r, null, edge, null);
    IconRendererSwigJNI.delete_IconHandle(edge);
    expectThrows(NullPointerException.class, "vzd_photo::api::IconHandle const & reference is null",
        () -> IconRendererSwigJNI.IconRenderer_updateIcon(r, null, 0, null, new byte[0]));
    expectThrows(RuntimeException.class, "Unable to parse vzd_photo::api::IconOptions protocol message.",
        () -> IconRendererSwigJNI.IconRenderer_updateIcon(r, null, a, null, new byte[] {0x0d}));
    IconRendererSwigJNI.IconRenderer_updateIcon(r, null, a, null, new Wire().float32(7, 2).build());
    long picked = IconRendererSwigJNI.IconRenderer_pick(r, null, camera(0), 3, 4);
    assertEquals(0, readLong(picked));  // the null handle
    IconRendererSwigJNI.IconRenderer_deleteIcon(r, null, a, null);
    IconRendererSwigJNI.IconRenderer_deleteIcon(r, null, a, null);  // no longer an icon: ignored
    IconRendererSwigJNI.IconRenderer_clearIcons(r, null);
    IconRendererSwigJNI.IconRenderer_clearCache(r, null);
    for (long h : new long[] {a, b, picked}) IconRendererSwigJNI.delete_IconHandle(h);
    IconRendererSwigJNI.delete_IconRenderer(r);
    icons.delete();
    service.delete();
  }

  /** The 64-bit value of an icon handle cell. */
  private static long readLong(long address) {
    return PhotoApiProbe.readLong(address);
  }
}
