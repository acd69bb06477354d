(define (problem unconditioned-1) (:domain unconditioned)
  (:init (not (warm)))
  (:goal (done)))
