precision mediump float;
uniform sampler2D sampler;
varying mediump vec2 v_texCoord;

void main() {
  lowp vec3 c = texture2D(sampler, v_texCoord).rgb;
  float r = ((-0.6 * c.r + 0.565) * c.r + 1.07) * c.r - 0.054;
  float g = ((-0.132 * c.g - 0.325) * c.g + 1.516) * c.g - 0.071;
  float b = ((0.62 * c.b - 1.257) * c.b + 1.623) * c.b + 0.015;
  gl_FragColor = vec4(r, g, b, 1.0);
}
