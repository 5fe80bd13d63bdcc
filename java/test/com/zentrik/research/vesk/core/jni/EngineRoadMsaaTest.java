package com.zentrik.research.vesk.core.jni;

import static org.junit.Assert.assertTrue;

import java.util.List;
import org.junit.Test;

/**
 * The stroke round trip on a platform of the default id, which keeps the screen multisampled. The
 * choice is made once for the process, so this runs in a Java VM of its own.
 */
public class EngineRoadMsaaTest {
  @Test
  public void strokeRoundTripWithExactInteriorsAndBlendedEdges() throws Exception {
    EngineRoadTest.load();
    EngineRoadTest road = new EngineRoadTest("");
    road.openDocument();
    try {
      road.strokeRoundTrip();
      List<int[]> blended = road.blendedPixels();
      assertTrue("no blended pixel", blended.size() > 0);
      for (int[] p : blended) {
        float outside = EngineRoadTest.outside(p[0], p[1]);
        assertTrue(
            "(" + p[0] + ", " + p[1] + ") is " + outside + " outside",
            Math.abs(outside) <= EngineRoadTest.EDGE_BAND);
      }
    } finally {
      road.close();
    }
  }
}
