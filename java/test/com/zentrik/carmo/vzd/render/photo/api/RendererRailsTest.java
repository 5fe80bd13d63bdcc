package com.zentrik.carmo.vzd.render.photo.api;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;

import com.zentrik.research.vesk.core.jni.Wire;
import java.nio.ByteBuffer;
import java.util.ArrayList;
import java.util.List;
import org.junit.AfterClass;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * A renderer with swipe driven from Java: Java services answer tiles, connectivity and tasks from
 * small fixtures, on a surfaceless GL context; rails are then located and clicked.
 */
public class RendererRailsTest {
  private static final double DEG_PER_METRE = 1 / (6371010.0 * 0.017453292519943295);

  @BeforeClass
  public static void load() {
    PhotoApiProbe.load();
    assertTrue(PhotoApiProbe.makeEglContextCurrent(64, 64));
  }

  @AfterClass
  public static void release() {
    PhotoApiProbe.releaseEglContext();
  }

  private static byte[] location(double east, double north) {
    return new Wire().float64(1, 0).float64(2, east * DEG_PER_METRE).float64(3, north * DEG_PER_METRE).build();
  }

  private static byte[] photoId(String id) {
    return new Wire().varint(1, 2).string(2, id).build();
  }

  private static byte[] vertex(String id, double east, double north, int neighbour) {
    return new Wire().bytes(1, photoId(id)).bytes(2, location(east, north)).varint(3, neighbour).build();
  }

  /** o at the origin linked to e, 4 m east and 1 m south. */
  private static byte[] area() {
    byte[] sw = new Wire().float64(2, -1).float64(3, -1).build();
    byte[] ne = new Wire().float64(2, 1).float64(3, 1).build();
    return new Wire()
        .bytes(2, vertex("o", 0, 0, 1))
        .bytes(2, vertex("e", 4, -1, 0))
        .bytes(4, new Wire().bytes(1, sw).bytes(2, ne).build())
        .string(5, "k")
        .varint(6, 2)
        .build();
  }

  /** Looking straight down from the origin. */
  private static byte[] camera() {
    byte[] rotation = new Wire().float32(1, 0).float32(2, 0).build();
    byte[] size = new Wire().varint(1, 64).varint(2, 64).build();
    return new Wire().bytes(1, location(0, 0)).bytes(2, rotation).bytes(3, size).float32(4, 90).build();
  }

  private static final class Services extends PlatformContext {
    final List<Task> tasks = new ArrayList<>();
    int areaRequests;
    final TileService tiles = new TileService() {
      @Override
      public void request(TileRequest request) {
        ByteBuffer pixels = ByteBuffer.allocateDirect(16);
        for (int i = 0; i < 16; ++i) pixels.put((byte) 200);
        request.onComplete(new Image(pixels, 16, 2, 2, 0x1908, 0));
        request.delete();
      }
    };
    final SchedulingService scheduler = new SchedulingService() {
      @Override
      public void scheduleTask(Task task) {
        tasks.add(task);
      }
    };
    final ConnectivityService connectivity = new ConnectivityService() {
      @Override
      public void request(ConnectivityRequest request) {
        ++areaRequests;
        request.onComplete(area());
        request.delete();
      }
    };

    @Override
    public TileService getTileService() {
      return tiles;
    }

    @Override
    public SchedulingService getSchedulingService() {
      return scheduler;
    }

    @Override
    public ConnectivityService getConnectivityService() {
      return connectivity;
    }

    void runTasks() {
      List<Task> run = new ArrayList<>(tasks);
      tasks.clear();
      for (Task t : run) {
        t.run();
        t.delete();
      }
    }
  }

  private static final class Recorder extends Callback {
    final List<Integer> statuses = new ArrayList<>();

    @Override
    public void onComplete(int status, PhotoHandle handle) {
      statuses.add(status);
    }
  }

  @Test
  public void railsAreLocatedAndClickedWithTheirCellsWritten() {
    Services services = new Services();
    long renderer = RendererSwigJNI.Renderer_createRenderer(PlatformContext.getCPtr(services), services, true, 2);
    RendererSwigJNI.Renderer_onSurfaceCreated(renderer, null);
    byte[] options = new Wire().float32(6, 1).float32(7, 0.5f).build();
    byte[] photo = new Wire()
        .bytes(1, photoId("o"))
        .bytes(2, location(0, 0))
        .bytes(4, new Wire().varint(1, 1024).varint(2, 512).build())
        .build();
    Recorder recorder = new Recorder();
    RendererSwigJNI.Renderer_createPhoto(renderer, null, photo, Callback.getCPtr(recorder), recorder);
    RendererSwigJNI.Renderer_render(renderer, null, camera(), options);
    services.runTasks();
    RendererSwigJNI.Renderer_render(renderer, null, camera(), options);
    assertEquals(List.of(0), recorder.statuses);
    long handle = PhotoApiProbe.newPhotoHandle(2, "o");
    RendererSwigJNI.Renderer_setPhotos__SWIG_0(renderer, null, handle, null);
    for (int i = 0; i < 3; ++i) {
      RendererSwigJNI.Renderer_render(renderer, null, camera(), options);
      services.runTasks();
    }
    assertEquals(1, services.areaRequests);

    // A frame draws the photo (grey 200 under the rails' blue); one whose camera does not parse
    // draws nothing.
    PhotoApiProbe.clearAndReadPixel(0.5f);
    RendererSwigJNI.Renderer_render(renderer, null, camera(), new byte[0]);
    assertEquals(200, PhotoApiProbe.readCentreRed(), 2);
    assertEquals(127, PhotoApiProbe.clearAndReadPixel(0.5f), 1);
    try {
      RendererSwigJNI.Renderer_render(renderer, null, new byte[] {(byte) 0xff}, options);
      fail("expected RuntimeException");
    } catch (RuntimeException e) {
      assertEquals("Unable to parse carmo_shared::geom::Camera protocol message.", e.getMessage());
    }
    assertEquals(127, PhotoApiProbe.readCentreRed(), 1);

    long four = PhotoApiProbe.newDoubleCells(4);
    assertTrue(RendererSwigJNI.Renderer_locateRail(renderer, null, camera(), options, four));
    for (int i = 0; i < 4; ++i) assertFalse(Double.isNaN(PhotoApiProbe.readDouble(four, i)));
    // The rail runs from the screen centre (under the camera) along (4, -1): its point nearest to
    // (0, -0.5) is (2, -0.5) / 17, and the end reported is the centre.
    assertEquals(2 / 17.0, PhotoApiProbe.readDouble(four, 0), 0.005);
    assertEquals(-0.5 / 17, PhotoApiProbe.readDouble(four, 1), 0.005);
    assertEquals(0, PhotoApiProbe.readDouble(four, 2), 0.005);
    assertEquals(0, PhotoApiProbe.readDouble(four, 3), 0.005);

    long x = PhotoApiProbe.newFloatCells(1), y = PhotoApiProbe.newFloatCells(1);
    byte[] hit = RendererSwigJNI.Renderer_findClickTarget__SWIG_1(renderer, null, camera(), x, y, 8, options, 32, 32);
    assertEquals(0x08, hit[0]);
    assertEquals(8, hit[1]);  // a rail
    float dx = PhotoApiProbe.readFloat(x, 0), dy = PhotoApiProbe.readFloat(y, 0);
    // From e's end towards o's: west and north on screen, in pixels (y down).
    assertTrue(dx < 0);
    assertTrue(dy < 0);
    assertEquals(64, Math.hypot(dx, dy * 1.0), 64 * 0.3);
    // No rails without rail_alpha: nothing located, the cells of a second call untouched.
    long untouched = PhotoApiProbe.newDoubleCells(4);
    assertFalse(RendererSwigJNI.Renderer_locateRail(renderer, null, camera(), new byte[0], untouched));
    assertTrue(Double.isNaN(PhotoApiProbe.readDouble(untouched, 0)));
    for (long cells : new long[] {four, x, y, untouched}) PhotoApiProbe.freeCells(cells);

    RendererSwigJNI.delete_PhotoHandle(handle);
    RendererSwigJNI.delete_Renderer(renderer);
    recorder.delete();
    services.tiles.delete();
    services.scheduler.delete();
    services.connectivity.delete();
    services.delete();
  }
}
