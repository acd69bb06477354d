(define (problem eq1) (:domain eq) (:init (= (x) 3) (= (y) 0)) (:goal (done)))
